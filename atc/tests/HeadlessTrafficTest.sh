#!/usr/bin/env bash
# The real program with ATC's pattern traffic at Oakland: the start-up flight, the ATIS tuned
# by the radio keys, which starts ATC and draws the two traffic aircraft (both as the 172R's
# shape) in the scenery; the co-pilot (Radios on) works the radios up to the tower, and the
# aircraft then waits on the runway while the traffic flies the pattern. The tower names the
# traffic as it turns from leg to leg, and only once the tower is tuned.
#
# usage: HeadlessTrafficTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro/Flights/USA"
. "$(dirname "$0")/../../app/tests/HeadlessRun.sh"
. "$(dirname "$0")/../../app/tests/AtcScript.sh"

flight="$out_dir/home/kestro/Flights/USA/startup.flt"
tr -d '\r' <"$program_dir/Flights/USA/startup.flt" >"$flight"
printf '\n[CoPilot]\nCoPilot=1\nRadios=1\n' >>"$flight"

script="$out_dir/traffic.script"
{
  tune_atis
  # About eight minutes: the dialogue reaches the tower within two; a traffic leg lasts one
  # to four, and only some turns are named.
  frames "${TRAFFIC_FRAMES:-2900}"
  echo "end"
} >"$script"

run_seconds=${RUN_SECONDS:-1200}
# A fixed seed: the traffic's models and legs come from the generator.
kestro_args="-R${SEED:-7}"
run_headless
grep -q "Load Failed" "$log" && fail "a load failed: $(grep "Load Failed" "$log" | head -3)"
expect_in_order "ATC: traffic aircraft 0 drawn as 172r" "ATC: traffic aircraft 1 drawn as 172r" \
  "ATC: on, departure"
# No call before the tower is tuned (the co-pilot tunes it after the hand-off, 502), then at
# least one.
first_call=$(grep -n "^ATC: traffic [01] calls leg" "$log" | head -1 | cut -d: -f1)
tower=$(grep -n "issues command 502" "$log" | head -1 | cut -d: -f1)
[ -n "$tower" ] || fail "ground never hands the aircraft to the tower"
[ -n "$first_call" ] || fail "the tower names no traffic"
[ "$first_call" -gt "$tower" ] || fail "traffic is named before the tower is tuned"
echo "passed: $(grep -c "^ATC: traffic [01] calls leg" "$log") traffic calls"
