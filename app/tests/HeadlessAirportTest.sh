#!/usr/bin/env bash
# The real program on the headless back-end, on the runway of a region's start-up flight
# (the San Francisco Bay Area's and the Paris region's, started with -TE; KESTRO_AIRPORT_REGIONS
# picks the regions to run): by day the frame it saves
# shows the runway's asphalt and its white paint in the view above the panel, at night its
# lights on both sides; no airport file failed to load.
#
# usage: HeadlessAirportTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_root=$3
rm -rf "$out_root"

check_frames() {
  local home_dir="$out_dir/home/kestro" region=$1
  grep -qE "runway material list is missing|taxiway file:|rwys.bin:|buildings.bin:" "$log" &&
    fail "$region: an airport file did not load: $(grep -E "runway|taxiway|rwys|buildings" "$log" | head -3)"
  [ -s "$home_dir/runway-day.bmp" ] || fail "$region: runway-day.bmp was not saved"
  [ -s "$home_dir/runway-night.bmp" ] || fail "$region: runway-night.bmp was not saved"
  /usr/bin/python3 - "$home_dir/runway-day.bmp" <<'PY' || fail "$region: runway-day.bmp shows no runway ahead"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
# The ground below the horizon: the haze along it is grey too.
view = [image.getpixel((x, y)) for x in range(0, width, 2) for y in range(150, 205, 2)]
def grey(p, low, high):
    r, g, b = p
    return low <= r <= high and abs(r - g) < 8 and abs(b - r) < 12
asphalt = sum(1 for p in view if grey(p, 60, 120))
paint = sum(1 for p in view if grey(p, 215, 255))
sys.exit(0 if asphalt > 200 and paint > 200 else 1)
PY
  /usr/bin/python3 - "$home_dir/runway-night.bmp" <<'PY' || fail "$region: runway-night.bmp shows no runway lights"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
# Lit points in the view: both halves of the picture, as the two rows of edge lights are.
lit = [(x, y) for x in range(width) for y in range(100, 205) if min(image.getpixel((x, y))) > 200]
left = sum(1 for x, _ in lit if x < width // 2)
sys.exit(0 if left > 20 and len(lit) - left > 20 else 1)
PY
}

for region in ${KESTRO_AIRPORT_REGIONS:-USA Europe}; do
  out_dir="$out_root/$region"
  mkdir -p "$out_dir/home"
  . "$(dirname "$0")/HeadlessRun.sh"
  if [ "$region" = USA ]; then
    run_headless
  else
    cd "$out_dir" || exit 1
    KESTRO_PLATFORM=headless KESTRO_DEBUG=1 KESTRO_SCRIPT="$script" XDG_DATA_HOME="$out_dir/home" \
      timeout -s KILL 60 "$program_dir/kestro" -TE >"$out_dir/stdout.txt" 2>"$out_dir/stderr.txt" ||
      fail "kestro -TE ended with $?"
    log="$out_dir/stderr.txt"
    grep -q "Using Europe Scenery" "$log" || fail "the Paris region was not chosen"
  fi
  check_frames "$region"
done
echo "runways shown by day and night"
