#!/usr/bin/env bash
# World > Weather briefing on the headless back-end: the start-up flight names a copy of a
# sample plan whose destination section lies 1500 m up under an overcast at 9000 ft; the
# dialog lists the departure by its first node, the en-route section, and the destination
# by its last node with only the winds above its ground.
#
# usage: HeadlessBriefingTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
home_dir="$out_dir/home/kestro"
mkdir -p "$home_dir/Flights/USA" "$home_dir/FlightPlans/USA"
. "$(dirname "$0")/../../../../app/tests/HeadlessRun.sh"

plan="$program_dir/FlightPlans/USA/KSFOtoKSTS.Pln"
[ -f "$plan" ] || fail "the sample plan $plan was not generated"
tr -d '\r' <"$plan" | sed -e 's/^enDsT=.*/enDsT=3072/' -e 's/^enDsC1Cover=.*/enDsC1Cover=8/' \
  -e 's/^enDsC1Base=.*/enDsC1Base=9000/' -e 's/^enDsWsBase=.*/enDsWsBase=1500/' \
  >"$home_dir/FlightPlans/USA/KSFOtoKSTS.Pln"
tr -d '\r' <"$program_dir/Flights/USA/startup.flt" >"$home_dir/Flights/USA/startup.flt"
printf '\n[flightPlan]\nactive=1\nplanname=KSFOtoKSTS.Pln\ncurrentnode=0\n' \
  >>"$home_dir/Flights/USA/startup.flt"

run_headless
expect_in_order "FlightPlan::Load(FlightPlans\\USA\\KSFOtoKSTS.Pln)" \
  "Weather briefing 1624: KSFO: Temperature" "Weather briefing 1625: Temperature" \
  "Weather briefing 1626: KSTS: Temperature 12" "Weather briefing 1626: 28.00 in., overcast at 9000 ft" \
  "Weather briefing: KSFO to KSTS" "World::Shutdown()"
# 1500 m is 4921 ft: the destination's winds begin with the layer at 6000 ft.
grep -aq "Weather briefing 1626: Winds aloft: 6000" "$log" ||
  fail "the destination's winds do not begin above its ground: $(grep -a "briefing 1626" "$log")"
echo "passed: the weather briefing lists the plan's three sections"
