#!/usr/bin/env bash
# The real program on the headless back-end, on the runway of the start-up flight: by day the
# frame it saves shows the runway's asphalt and its white paint in the view above the panel,
# at night its lights on both sides; no airport file failed to load.
#
# usage: HeadlessAirportTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

run_headless
grep -qE "runway material list is missing|taxiway file:|rwys.bin:|buildings.bin:" "$log" &&
  fail "an airport file did not load: $(grep -E "runway|taxiway|rwys|buildings" "$log" | head -3)"
shot="$out_dir/home/kestro/runway-day.bmp"
[ -s "$shot" ] || fail "runway-day.bmp was not saved"
/usr/bin/python3 - "$shot" <<'PY' || fail "runway-day.bmp shows no runway ahead"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
view = [image.getpixel((x, y)) for x in range(0, width, 2) for y in range(100, 205, 2)]
def grey(p, low, high):
    r, g, b = p
    return low <= r <= high and abs(r - g) < 8 and abs(b - r) < 12
asphalt = sum(1 for p in view if grey(p, 60, 120))
paint = sum(1 for p in view if grey(p, 215, 255))
sys.exit(0 if asphalt > 200 and paint > 200 else 1)
PY
night="$out_dir/home/kestro/runway-night.bmp"
[ -s "$night" ] || fail "runway-night.bmp was not saved"
/usr/bin/python3 - "$night" <<'PY' || fail "runway-night.bmp shows no runway lights"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
# Lit points in the view: both halves of the picture, as the two rows of edge lights are.
lit = [(x, y) for x in range(width) for y in range(100, 205) if min(image.getpixel((x, y))) > 200]
left = sum(1 for x, _ in lit if x < width // 2)
right = len(lit) - left
sys.exit(0 if left > 20 and right > 20 else 1)
PY
echo "runway shown by day and night"
