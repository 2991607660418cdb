#!/usr/bin/env bash
# The outside world on the headless back-end: the terrain out of the cockpit on the start-up
# runway, then from the spot view (Alt+F7), its ground textured; then a start-up flight of the
# user's own, in the air just west of the edge between two scenery areas and heading east: both
# areas are drawn, and every frame of the flight shows the ground, on whichever side of the edge
# the aircraft is (the flight model settles the aircraft across the edge in most runs; the
# window's shift itself is the terrain unit tests' part).
#
# usage: HeadlessSceneryTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

# Sky in the upper part of the view, something that is not sky lower down inside it (between
# the rows given: the cockpit view ends where the panel begins).
check_view() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY' || fail "$(basename "$1") does not show sky over terrain"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
def row(y):
    return [image.getpixel((x, y)) for x in range(8, width - 8, 8)]
def sky(p):
    r, g, b = p
    return b > r + 40 and b > 120
top = row(60)
ground = [p for y in range(int(sys.argv[2]), int(sys.argv[3]), 5) for p in row(y) if not sky(p)]
sys.exit(0 if all(sky(p) for p in top) and len(ground) > 40 else 1)
PY
}

# The ground between the rows given is textured: three colours or more share it, each on a
# twentieth of it at least (a square without its texture tile is one flat grey).
check_textured() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY' || fail "$(basename "$1") shows flat ground"
import sys
from collections import Counter
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width = image.size[0]
colours = Counter(image.getpixel((x, y)) for y in range(int(sys.argv[2]), int(sys.argv[3]), 3)
                  for x in range(8, width - 8, 3))
total = sum(colours.values())
sys.exit(0 if sum(1 for n in colours.values() if n * 20 >= total) >= 3 else 1)
PY
}

script="$out_dir/views.script"
printf 'frames 5\nadvance 500\nframes 5\nsave cockpit.bmp\n' >"$script"
printf 'down 0x12\nkey 0x76\nup 0x12\nframes 5\nadvance 500\nframes 5\nsave spot.bmp\nend\n' >>"$script"
run_headless
for shot in cockpit spot; do
  [ -s "$out_dir/home/kestro/$shot.bmp" ] || fail "$shot.bmp was not saved"
done
check_view "$out_dir/home/kestro/cockpit.bmp" 150 205
check_view "$out_dir/home/kestro/spot.bmp" 150 470
check_textured "$out_dir/home/kestro/spot.bmp" 330 470
cmp -s "$out_dir/home/kestro/cockpit.bmp" "$out_dir/home/kestro/spot.bmp" &&
  fail "the spot view shows what the cockpit shows"
grep -q "Loading:KtrCache" "$log" || fail "no terrain tile was loaded"

# In the air a hand's breadth west of the edge of area column 1, heading east at 57 m/s.
flights="$out_dir/home/kestro/Flights/USA"
mkdir -p "$flights"
edge=$(/usr/bin/python3 -c "print(int(-7 * 1048576 * 100.584) - 100)")
sed -e "s/^fmPosX=.*/fmPosX=$edge/" -e 's/^fmPosY=.*/fmPosY=351130/' -e 's/^fmHead=.*/fmHead=16384/' \
  -e 's/^fmHVel=.*/fmHVel=1867776/' -e 's/^fmTAVel=.*/fmTAVel=1867776/' -e 's/^fmOTG=.*/fmOTG=0/' \
  -e 's/^fmOGV=.*/fmOGV=0/' -e 's/^fmParkBrake=.*/fmParkBrake=0/' \
  "$program_dir/Flights/USA/startup.flt" | tr -d '\r' | sed 's/$/\r/' >"$flights/startup.flt"
script="$out_dir/edge.script"
{
  echo "frames 5"
  echo "save before-edge.bmp"
  for i in 1 2 3 4 5 6; do
    echo "advance 500"
    echo "frames 20"
    echo "save edge-$i.bmp"
  done
  echo "end"
} >"$script"
mv "$out_dir/stderr.txt" "$out_dir/views-stderr.txt"
run_headless
grep -q "Loading:KtrCache.*NA_05X02.KTR" "$log" || fail "the eastern area was not loaded"
grep -q "Terrain frame 1: 2 areas" "$log" || fail "the two areas at the edge were not both drawn"
for i in 1 2 3 4 5 6; do
  check_view "$out_dir/home/kestro/edge-$i.bmp" 150 515
done
# The copies of the tiles go when the program ends.
[ -z "$(ls -A "$out_dir/home/kestro/KtrCache" 2>/dev/null)" ] || fail "tile copies were left behind"
echo "passed: terrain from the cockpit and the spot view, a flight across an area edge"
