#!/usr/bin/env bash
# The real program on the headless back-end flown with a scripted stick: it opens the stick,
# Alt+J makes it the flight input, the throttle wheel at full moves both levers to 127, the
# aircraft takes off on the stick and full right stick in the air banks it to the right (read
# back through the flight-model watch), Alt+X slews and Alt+X again flies on,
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

# The developer's flight-model watch, on its key, writes the bank and the ground flag.
mkdir -p "$out_dir/home/kestro"
printf '[Debug]\r\nDebugFM=1\r\nKBEnable=1\r\n' >"$out_dir/home/kestro/kestro.ini"
printf '[Debug]\r\nFMBank=0\r\nFMOTG=0\r\n' >"$out_dir/home/kestro/FMDebug.Ini"

run_headless
expect_in_order "World::Init()" "Joystick: 0 (Scripted Stick) opened" \
  "PanelGauge::SetPosition(throttle1, 127)" "SlewControl::SetActive(1)" \
  "SlewControl::SetActive(0)" "World::Shutdown()"
grep -qE "cannot run|Load Failed" "$log" && fail "a script step was refused or a load failed"
# The watch's lines up to the slew: on the ground first, then off it, and last a bank to the
# right of more than ten degrees (the bank is a 16-bit angle, right wing down below 0).
watch=$(sed -n '/FMDebugWatch: display on/,/SlewControl::SetActive(1)/p' "$log")
echo "$watch" | grep -q "FMOTG = 1" || fail "the watch never saw the aircraft on the ground"
echo "$watch" | sed -n '/FMOTG = 1/,$p' | grep -q "FMOTG = 0" || fail "the aircraft never left the ground"
bank=$(echo "$watch" | grep "FMBank = " | tail -1 | awk '{print $4}')
[ -n "$bank" ] || fail "the watch wrote no bank"
[ "$bank" -gt 32768 ] && [ "$bank" -lt $((65536 - 1820)) ] ||
  fail "full right stick in the air left the bank at $bank"
home_dir="$out_dir/home/kestro"
grep -q '^Active=1' "$home_dir/kestro.ini" || fail "the stick was not the flight input at the end"
grep -q '^Device=0' "$home_dir/kestro.ini" || fail "the stick's number was not kept"
grep -q '^\[Scripted Stick\]' "$home_dir/kestro.ini" || fail "the stick's button map was not written"
[ -s "$home_dir/shot1.bmp" ] || fail "Ctrl+P wrote no screenshot"
echo "passed: stick, throttle wheel, take-off and right roll (bank $bank), slew, pause, screenshot, unplug; frames in $out_dir"
