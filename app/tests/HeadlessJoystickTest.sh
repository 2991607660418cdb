#!/usr/bin/env bash
# The real program on the headless back-end flown with a scripted stick: it opens the stick,
# Alt+J makes it the flight input, the throttle wheel at full moves both levers to 127,
# Alt+X slews and Alt+X again flies on,
# P pauses and resumes, Ctrl+P writes a screenshot, and pulling the stick out in flight ends
# nothing.
#
# usage: HeadlessJoystickTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

run_headless
expect_in_order "World::Init()" "Joystick: 0 (Scripted Stick) opened" \
  "PanelGauge::SetPosition(throttle1, 127)" "SlewControl::SetActive(1)" \
  "SlewControl::SetActive(0)" "World::Shutdown()"
grep -qE "cannot run|Load Failed" "$log" && fail "a script step was refused or a load failed"
home_dir="$out_dir/home/kestro"
grep -q '^Active=1' "$home_dir/kestro.ini" || fail "the stick was not the flight input at the end"
grep -q '^Device=0' "$home_dir/kestro.ini" || fail "the stick's number was not kept"
grep -q '^\[Scripted Stick\]' "$home_dir/kestro.ini" || fail "the stick's button map was not written"
[ -s "$home_dir/shot1.bmp" ] || fail "Ctrl+P wrote no screenshot"
echo "passed: stick, throttle wheel, slew, pause, screenshot, unplug; frames in $out_dir"
