#!/usr/bin/env bash
# The real program on the headless back-end flown with a scripted force-feedback stick: the
# stick's record (KESTRO_FORCE_LOG) shows the centring spring stiffening as the take-off run
# gains speed, and the stall buffet starting when the wing stalls and stopping on recovery.
# The same flight with a stick without force feedback runs unchanged and records nothing.
#
# usage: HeadlessForceFeedbackTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"
run_seconds=90

export KESTRO_FORCE_LOG="$out_dir/force.log"
run_headless
expect_in_order "World::Init()" "Joystick: 0 (Force Stick) opened" "Force feedback: DirectInput stick" \
  "World::Shutdown()"
grep -qE "cannot run|Load Failed" "$log" && fail "a script step was refused or a load failed"
[ -s "$KESTRO_FORCE_LOG" ] || fail "the stick's record was not written"
/usr/bin/python3 - "$KESTRO_FORCE_LOG" <<'PY' || fail "the recorded forces are not those of the flight"
import re, sys
lines = [l.split() for l in open(sys.argv[1])]
start = int(lines[0][0])
def at(l): return int(l[0]) - start
# The spring is the stick's first effect; its X coefficient over the take-off run.
spring = [(at(l), int(re.search(r"coeff=(-?\d+)", " ".join(l)).group(1)))
          for l in lines if l[1] == "update" and l[3] == "0"]
# (The first second is the aircraft settling on its wheels.)
early = max(c for t, c in spring if 1500 <= t < 2500)
late = max(c for t, c in spring if 20000 <= t < 30000)
assert 0 < early < late / 2, ("the spring did not stiffen with speed", early, late)
# The fore-aft vibration is the seventh effect made (number 6): the buffet.
buffet = [(at(l), l[1]) for l in lines if l[1] in ("run", "stop") and l[3] == "6"]
stall = [t for t, op in buffet if op == "run" and 31000 <= t < 71000]
assert stall, "no buffet while the stick was held back"
stops = [t for t, op in buffet if op == "stop" and t > stall[0]]
assert stops, "the buffet did not stop on recovery"
assert not [t for t, op in buffet if op == "run" and t > 75000], "the buffet went on after recovery"
assert lines[-1][1] == "close", "the stick was not closed at the end"
PY

# The same flight on a stick without force feedback.
plain_script="$out_dir/plain.script"
sed 's/^stick plug 4 8 1 ff /stick plug 4 8 1 /' "$script" >"$plain_script"
script=$plain_script
export KESTRO_FORCE_LOG="$out_dir/plain-force.log"
mkdir -p "$out_dir/plain" && out_dir="$out_dir/plain" && mkdir -p "$out_dir/home"
run_headless
expect_in_order "World::Init()" "Joystick: 0 (Force Stick) opened" "World::Shutdown()"
grep -q "Force feedback:" "$log" && fail "a stick without force feedback started force feedback"
[ -e "$KESTRO_FORCE_LOG" ] && fail "a stick without force feedback left a record"
echo "passed: springs with speed, stall buffet and recovery, a plain stick unchanged"
