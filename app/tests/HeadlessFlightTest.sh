#!/usr/bin/env bash
# The real program on the headless back-end: it starts, shows the loading screen, reaches its
# first flight from Flights\USA\startup.flt, runs frames, reloads that flight on the restart
# command, writes a screenshot under the first free number and ends with exit code 0 without
# a failed load. The frames it saves show the outside view: sky over the terrain.
#
# usage: HeadlessFlightTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

# A screenshot taken before: the program's next one is shot2.bmp.
mkdir -p "$out_dir/home/kestro"
printf 'taken' >"$out_dir/home/kestro/shot1.bmp"
run_headless
expect_in_order "World::SetLoading(1)" "World::Init()" \
  "FlightFile::LoadStartup(Flights\\USA\\startup.flt)" "World::SetLoading(0)" \
  "Preload Rendering End" "RestartCurrentFlight()" \
  "FlightFile::LoadByName(Flights\\USA\\startup.flt, 1)" "World::Shutdown()"
grep -qE "not found|Load Failed|cannot run|cannot read|belongs to the other region" "$log" &&
  fail "a load failed or a script step was refused: $(grep -E "not found|Load Failed|cannot" "$log" | head -3)"

# The script's frames land in the user folder, as every file the program writes.
for shot in first-frames after-restart; do
  shot_file="$out_dir/home/kestro/$shot.bmp"
  [ -s "$shot_file" ] || fail "$shot.bmp was not saved"
  # Sky in the upper part of the view, terrain lower down in it (above the panel's place).
  /usr/bin/python3 - "$shot_file" <<'PY' || fail "$shot.bmp does not show sky over terrain"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
def row(y):
    return [image.getpixel((x, y)) for x in range(8, width - 8, 8)]
def sky(p):
    r, g, b = p
    return b > r + 40 and b > 120
ground = [p for y in range(150, 205, 5) for p in row(y) if not sky(p)]
sys.exit(0 if all(sky(p) for p in row(60)) and len(ground) > 40 else 1)
PY
done
[ "$(cat "$out_dir/home/kestro/shot1.bmp")" = taken ] || fail "shot1.bmp was written over"
/usr/bin/python3 -c "import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1]).size != (640, 480))" \
  "$out_dir/home/kestro/shot2.bmp" 2>/dev/null || fail "the screenshot is not a 640 by 480 shot2.bmp"
echo "passed: start-up, first flight, frames, restart; frames in $out_dir"
