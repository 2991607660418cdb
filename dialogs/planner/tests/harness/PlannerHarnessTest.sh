#!/usr/bin/env bash
# The flight-planning wizard end to end on the headless back-end: the route is built once and
# keeps the intersection the user added across Back and Next, the briefing is made, the
# departure section becomes the world's weather, and the world takes the plan with its nodes
# at the westbound VFR level below 5500 ft. The map page's chart shows its coast, grid,
# airports and route.
#
# usage: PlannerHarnessTest.sh <program folder> <harness folder> <output folder>
set -u
program_dir=$1
harness=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$harness/../../../../app/tests/HeadlessRun.sh"
script="$harness/Planner.script"
kestro_args="-R7"

run_headless
grep -qE "not found|Load Failed|cannot run|cannot read" "$log" &&
  fail "a load failed or a script step was refused: $(grep -E "not found|Load Failed|cannot" "$log" | head -3)"
expect_in_order "Flight planner: route of 3 nodes" "Flight planner: GROAN added, 4 nodes" \
  "Flight planner: briefing" "Flight log: " "Clouds: rebuilt from the weather" \
  "Flight planner: plan of 4 nodes installed, VFR at 4500 ft"
[ "$(grep -c "Flight planner: route of" "$log")" -eq 1 ] ||
  fail "the map page built the route again and dropped the added intersection"
for shot in route departure destination map briefing log; do
  [ -s "$out_dir/home/kestro/planner-$shot.bmp" ] || fail "planner-$shot.bmp was not saved"
done
# The map page's chart at its 160 km scale draws each of its layers in the colour the
# position dialogs' palette gives its index: the coast, the grid, the airports and the plan's
# legs (positionimages.rc, and the static yellow).
/usr/bin/python3 - "$out_dir/home/kestro/planner-map.bmp" <<'PY' || fail "the chart left out a layer"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
seen = {}
for x in range(97, 577):
    for y in range(108, 385):
        p = shot.getpixel((x, y))
        seen[p] = seen.get(p, 0) + 1
for name, colour in (("coast", (0x40, 0xA0, 0xFF)), ("grid", (0xC0, 0, 0)),
                     ("airports", (0xE0, 0x40, 0xE0)), ("plan legs", (255, 255, 0))):
    if seen.get(colour, 0) < 40:
        print("no", name, "on the chart:", seen.get(colour, 0), "points of", colour)
        sys.exit(1)
PY
echo "planner: $(grep "Flight planner: plan of" "$log")"
