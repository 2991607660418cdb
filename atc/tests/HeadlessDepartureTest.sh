#!/usr/bin/env bash
# The real program flies a towered departure with ATC from the start-up flight at Oakland,
# without a plan: the pilot tunes the ATIS by the radio keys (COM1 is heard from the start),
# which starts ATC; the co-pilot (Radios and Takeoff on in the flight's [CoPilot]) then tunes
# ground, tower and departure and sets the squawk, and auto-taxi places the aircraft beside
# the runway and on it. Cleared for take-off, the pilot takes off by the keys: the parking
# brake off, full throttle, the elevator up at rotation speed. The dialogue is checked as the
# commands issued in order up to the leaving call and ATC's reset with the transponder back at
# 1200, the co-pilot's speed call-outs on the take-off roll, and the two pattern-traffic
# aircraft drawn in the scenery while ATC runs.
#
# usage: HeadlessDepartureTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro/Flights/USA"
. "$(dirname "$0")/../../app/tests/HeadlessRun.sh"
. "$(dirname "$0")/../../app/tests/AtcScript.sh"

flight="$out_dir/home/kestro/Flights/USA/startup.flt"
tr -d '\r' <"$program_dir/Flights/USA/startup.flt" >"$flight"
grep -q "^audioMixCom1=1" "$flight" || fail "the start-up flight does not have COM1's audio on"
printf '\n[CoPilot]\nCoPilot=1\nTakeoff=1\nRadios=1\nAdvice=1\n' >>"$flight"

script="$out_dir/departure.script"
{
  tune_atis
  # The ATIS, ground's first-contact wait, the taxi and the calls up to the take-off
  # clearance and the line-up: about two minutes.
  frames "${TAKEOFF_FRAME:-800}"
  # Parking brake off, full throttle.
  printf 'down 0x12\nkey P\nup 0x12\n'
  echo "key 0x08"
  frames "${ROTATE_FRAMES:-120}"
  # Rotate, then ease the elevator back for the climb.
  for _ in $(seq 6); do echo "key 0x28"; done
  frames 30
  for _ in $(seq 3); do echo "key 0x26"; done
  frames "${CLIMB_FRAMES:-1000}"
  echo "end"
} >"$script"

run_seconds=${RUN_SECONDS:-600}
run_headless
grep -q "Load Failed" "$log" && fail "a load failed: $(grep "Load Failed" "$log" | head -3)"
commands=$(issued_commands)
echo "commands: $commands"
expect_in_order "ATC: on, departure, take-off runway"
# The co-pilot squawks before ground's reminder would come, so 524 is not heard here; the
# tower may point out pattern traffic on the downwind (533) while the aircraft rolls.
[ "$commands" = "500 501 502 503 505 507 508 509 " ] ||
  [ "$commands" = "500 501 502 503 505 507 533 508 509 " ] ||
  fail "the departure's commands are $commands"
expect_in_order "issues command 507" "CoPilot: calls 40 knots" "CoPilot: calls 50 knots" \
  "CoPilot: calls rotate at" "issues command 508" "issues command 509" "ATC: off"
# The pattern traffic is drawn from the start, the co-pilot sets the VFR code again as the
# aircraft leaves, and the traffic goes with ATC.
expect_in_order "ATC: traffic aircraft 0 drawn as 172r" "ATC: traffic aircraft 1 drawn as 172r" \
  "ATC: on, departure" "ATC: off, transponder 1200" "ATC: traffic aircraft 0 is gone" \
  "ATC: traffic aircraft 1 is gone"
echo "passed: $commands"
