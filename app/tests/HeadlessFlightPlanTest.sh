#!/usr/bin/env bash
# A flight that names a sample plan: the program's start-up flight, taken into the user
# folder with a [flightPlan] section naming "KSFOtoKSTS.Pln" by its file name and the
# aircraft put just past the plan's third node (the SGD VOR). The start-up loads the plan
# from the region's plan folder; the first tracking tick flies the short first leg (KSFO to
# the SFO VOR) at once, the next finds SGD behind the aircraft and tells ATC of the new
# leg. The autopilot's mode key then reaches the mode panel, which engages heading hold. The
# run ends cleanly without a failed load.
#
# usage: HeadlessFlightPlanTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro/Flights/USA"
. "$(dirname "$0")/HeadlessRun.sh"

plan="$program_dir/FlightPlans/USA/KSFOtoKSTS.Pln"
[ -f "$plan" ] || fail "the sample plan $plan was not generated"
value() {  # value <key>: the key's number in the plan's [Points]
  sed -n "s/^$1=\(-\{0,1\}[0-9]*\).*/\1/p" "$plan" | head -n 1
}
sfo_x=$(value ptX1) sfo_z=$(value ptY1) sgd_x=$(value ptX2) sgd_z=$(value ptY2)
[ -n "$sgd_x" ] && [ -n "$sgd_z" ] || fail "the sample plan has no third node"
# A tenth of the leg from SFO to SGD beyond SGD, along the leg.
read -r pos_x pos_z < <(awk -v ax="$sfo_x" -v az="$sfo_z" -v bx="$sgd_x" -v bz="$sgd_z" \
  'BEGIN { printf "%d %d\n", bx + (bx - ax) / 10, bz + (bz - az) / 10 }')

flight="$out_dir/home/kestro/Flights/USA/startup.flt"
sed -e "s/^fmPosX=.*/fmPosX=$pos_x/" -e "s/^fmPosZ=.*/fmPosZ=$pos_z/" \
  "$program_dir/Flights/USA/startup.flt" | tr -d '\r' >"$flight"
printf '\n[flightPlan]\nactive=1\nplanname=KSFOtoKSTS.Pln\ncurrentnode=0\nnode00ATA=600\nnode00AFR=27892\n' \
  >>"$flight"

run_headless
expect_in_order "FlightFile::LoadStartup(Flights\\USA\\startup.flt)" \
  "FlightPlan::Load(FlightPlans\\USA\\KSFOtoKSTS.Pln)" \
  "Flight plan: node 1 (SFO) reached" "Flight plan: node 2 (SGD) reached" \
  "ATC: next waypoint after node 2" "AutopilotControl::EngageHeading()" "World::Shutdown()"
# The short first leg is flown without a word to ATC: one call, for the second leg.
[ "$(grep -cF "ATC: next waypoint" "$log")" -eq 1 ] ||
  fail "ATC heard of $(grep -cF "ATC: next waypoint" "$log") legs, not 1"
grep -qE "not found|Load Failed|not loaded|cannot run|cannot read|belongs to the other region" "$log" &&
  fail "a load failed or a script step was refused: $(grep -E "not found|Load Failed|not loaded|cannot" "$log" | head -3)"
echo "passed: the flight's plan loaded from the plan folder and its nodes were reached"
