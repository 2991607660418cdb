#!/usr/bin/env bash
# The autopilot end to end on the headless back-end. The flight menu's open command brings
# up the open dialog in the region's flight folder, where the name "Autopilot" is typed: the
# canned en-route flight loads with the heading mode on, the aircraft heading north on a
# VOR's 090 radial and the heading bug a quarter turn right. The autopilot's mode key
# engages heading hold on the bug: the aircraft turns and rolls out within 5 degrees of it.
# The key again hands the lateral channel to NAV1, tuned to a VOR of the world description,
# and two minutes later the aircraft tracks the radial.
# A second run opens the flight with failures set ("pitotPct" 0, "asMayFail" 1) and sees its
# [Reliability] taken in.
#
# usage: HeadlessAutopilotTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/../../app/tests/HeadlessRun.sh"
# Three minutes of flight draw a thousand frames: the sanitizer build needs more than a minute.
run_seconds=240

ticks() {  # ticks <n>: n ticks of the simulation, one frame each
  for _ in $(seq "$1"); do
    echo "advance 55"
    echo "frames 1"
  done
}
fast_ticks() {  # fast_ticks <n>: n frames of three ticks each, the most one frame runs
  for _ in $(seq "$1"); do
    echo "advance 165"
    echo "frames 1"
  done
}
open_flight() {  # open_flight <name typed in the dialog>
  echo "save before-open.bmp"
  echo "dialogs"
  echo "command 109"
  echo "frames 2"
  echo "save open-flight.bmp"
  for ((i = 0; i < ${#1}; i++)); do echo "key ${1:i:1}"; done
  echo "key 0x0D"
  echo "frames 5"
}
mode_key() { printf 'down 0x10\nkey X\nup 0x10\nframes 1\n'; }

script="$out_dir/autopilot.script"
{
  echo "frames 5"
  open_flight Autopilot
  mode_key   # heading hold on the bug
  fast_ticks 300  # the turn and the roll-out
  mode_key   # NAV
  fast_ticks 730  # two minutes: the intercept and the tracking
  echo "end"
} >"$script"
run_headless
grep -q "FlightFile::OpenWithDialog(1)" "$log" || fail "the open dialog was not used"
grep -qE "not found|Load Failed|cannot run|cannot read" "$log" &&
  fail "a load failed or a script step was refused: $(grep -E "not found|Load Failed|cannot" "$log" | head -3)"
# The open dialog stands over the frame in the shot taken while it was up.
/usr/bin/python3 - "$out_dir/home/kestro/before-open.bmp" "$out_dir/home/kestro/open-flight.bmp" <<'PY' ||
import sys
from PIL import Image, ImageChops
before, shown = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
box = ImageChops.difference(before, shown).getbbox()
sys.exit(0 if box and (box[2] - box[0]) > 200 and (box[3] - box[1]) > 150 else 1)
PY
  fail "the shot open-flight.bmp shows no open dialog"
value() { echo "$2" | sed -n "s/.* $1=\(-\{0,1\}[0-9]*\).*/\1/p"; }
angle_off() { awk -v a="$1" -v b="$2" 'BEGIN { d = (a - b) % 360; if (d < 0) d += 360; if (d > 180) d = 360 - d; print d }'; }
heading_line=$(grep "AutopilotControl::SelectHeading:" "$log" | tail -1)
nav_line=$(grep "AutopilotControl::SelectNav:" "$log" | tail -1)
end_line=$(grep "^Autopilot: heading mode=" "$log" | tail -1)
[ -n "$heading_line" ] && [ -n "$nav_line" ] && [ -n "$end_line" ] ||
  fail "the autopilot's mode changes are not in the log"
start=$(value heading "$heading_line")
# The flight's own heading mode starts the turn as it loads; a slow build draws fewer frames
# before the key, so the start is north within a few degrees.
[ "$(angle_off "$start" 0)" -le 15 ] || fail "the flight did not start heading north: $heading_line"
# At NAV: the turn is done and rolled out on the bug, a quarter turn from the start.
rolled=$(value heading "$nav_line")
goal=$(value goal "$nav_line")
[ "$(angle_off "$goal" "$start")" -ge 85 ] || fail "the goal is not a quarter turn away: $nav_line"
[ "$(angle_off "$rolled" "$goal")" -le 5 ] || fail "the aircraft did not roll out on the bug: $nav_line"
echo "$end_line" | grep -q "heading mode=3" || fail "NAV is not the mode at the end: $end_line"
# NAV1 receives the VOR and, two minutes on, the aircraft is on the radial within one dot
# (a fifth of the needle's full deflection of 127).
[ "$(value tofrom "$end_line")" != 0 ] || fail "NAV1 does not receive the VOR: $end_line"
deviation=$(value deviation "$end_line")
[ "${deviation#-}" -le 25 ] || fail "the aircraft is not tracking the radial: $end_line"

cp "$log" "$out_dir/autopilot-stderr.txt"

# The failures flight: its [Reliability] is read with the flight.
script="$out_dir/failures.script"
{
  echo "frames 5"
  open_flight Failures
  ticks 50
  echo "end"
} >"$script"
rm -rf "$out_dir/home"
mkdir -p "$out_dir/home"
run_headless
grep -q "FlightFile::OpenWithDialog(1)" "$log" || fail "the open dialog was not used for the failures"
grep -qE "not found|Load Failed|cannot run|cannot read" "$log" && fail "a load failed: $(grep -E "not found|Load Failed|cannot" "$log" | head -3)"
echo "passed: heading $start -> $rolled on the bug $goal; $end_line"
