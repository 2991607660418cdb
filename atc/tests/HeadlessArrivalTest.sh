#!/usr/bin/env bash
# The real program flies an arrival with ATC into Oakland: the flight starts in the air on
# the left-hand side of runway 30's final approach, some six miles out, on the autopilot's
# heading and altitude hold. The pilot tunes the ATIS by the radio keys, which starts ATC as
# an arrival; the co-pilot (Radios on) tunes approach, sets the squawk and tunes the tower.
# Approach sends the aircraft to the nearest corner of the entry square and hands it to the
# tower there at once (the aircraft is already well inside 41000 of the runway); the tower
# sends it onto the base leg and clears it to land as it crosses the final approach course.
# The dialogue is checked as the commands issued in order, with the facility of each.
#
# usage: HeadlessArrivalTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro/Flights/USA"
. "$(dirname "$0")/../../app/tests/HeadlessRun.sh"
. "$(dirname "$0")/../../app/tests/AtcScript.sh"

# Runway 30's threshold and grid heading (331.2 degrees) as the facility directory gives them.
# The pattern is left-hand: its entry square's corner 13 lies 24600 grid units back along the
# centre line and as far to the left. The flight starts 8000 beyond that corner, 22000 back
# from the threshold, flying across the centre line (61.2 degrees grid), so that corner is
# the nearest entry when approach sends the aircraft there; the base leg then crosses the
# final approach course. The heading bug is magnetic: grid north lies 33.5 degrees (6103)
# from magnetic north there.
threshold_x=-741835779 threshold_z=64990717 runway=60294 heading=11141 bug=5038
read -r start_x start_z < <(awk -v x="$threshold_x" -v z="$threshold_z" -v h="$runway" 'BEGIN {
  pi = 3.14159265358979; a = h / 65536 * 2 * pi; s = a - pi / 2; u = -22000; v = 32600
  printf "%d %d\n", x + (u * sin(a) + v * sin(s)) * 100.584, z + (u * cos(a) + v * cos(s)) * 100.584 }')
flight="$out_dir/home/kestro/Flights/USA/startup.flt"
# At 4500 ft and 111 knots on the autopilot's heading and altitude hold, whose goal is the
# altitude in 256ths of the world units.
tr -d '\r' <"$program_dir/Flights/USA/Autopilot.flt" |
  sed -e "s/^fmPosX=.*/fmPosX=$start_x/" -e "s/^fmPosZ=.*/fmPosZ=$start_z/" \
    -e "s/^fmPosY=.*/fmPosY=351832/" -e "s/^fmHead=.*/fmHead=$heading/" \
    -e "s/^fmHVel=.*/fmHVel=1867776/" -e "s/^fmTAVel=.*/fmTAVel=1867776/" \
    -e "s/^apHeadingBug=.*/apHeadingBug=$bug/" -e "s/^apAltitudeMode=.*/apAltitudeMode=1/" \
    -e "s/^apAltitudeGoal=.*/apAltitudeGoal=1374/" -e "s/^\[Panel\]/[Panel]\naudioMixCom1=1/" \
    >"$flight"
grep -q "^fmPosX=$start_x$" "$flight" || fail "the flight has no position to set"
# Runway 30 lies into a wind from 300; no pattern traffic holds the legs.
printf '\n[Weather]\nswDir=300\nswSpd=8\n\n[CoPilot]\nCoPilot=1\nRadios=1\n' >>"$flight"
printf '\n[ATCComm]\nlistenVP=0\nseeVP=0\n' >>"$flight"

script="$out_dir/arrival.script"
{
  tune_atis
  # The ATIS, approach's first-contact and squawk waits, the hand-off and the base leg up to
  # the landing clearance: a little over three minutes.
  frames "${ARRIVAL_FRAMES:-1400}"
  echo "end"
} >"$script"

run_seconds=${RUN_SECONDS:-1200}
run_headless
grep -q "Load Failed" "$log" && fail "a load failed: $(grep "Load Failed" "$log" | head -3)"
commands=$(issued_commands)
echo "commands: $commands"
expect_in_order "ATC: on, arrival, take-off runway 30, landing runway 30"
[ "$commands" = "500 523 499 502 503 521 512 " ] || fail "the arrival's commands are $commands"
# Approach (facility 6) up to the hand-off and the tower's contact, then the tower (3).
expect_in_order "facility 6 issues command 500, step 0" "facility 6 issues command 499, step 13" \
  "facility 6 issues command 503, step 13" "facility 3 issues command 521, step 8" \
  "facility 3 issues command 512, step 9"
grep -q "crashed=1" "$log" && fail "the aircraft crashed"
echo "passed: $commands"
