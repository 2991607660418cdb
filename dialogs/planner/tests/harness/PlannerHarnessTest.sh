#!/usr/bin/env bash
# The flight-planning wizard end to end on the headless back-end: the route is built once and
# keeps the intersection the user added across Back and Next, the briefing is made, the
# departure section becomes the world's weather, and the world takes the plan with its nodes
# at the westbound VFR level below 5500 ft.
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
echo "planner: $(grep "Flight planner: plan of" "$log")"
