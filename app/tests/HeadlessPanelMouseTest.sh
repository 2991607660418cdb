#!/usr/bin/env bash
# The real program on the headless back-end worked with the mouse alone: the master switch
# and the avionics each clicked off and on again, the fuel selector round to BOTH, the key held on
# START, the throttle dragged up, the flaps clicked down, a NAV1 knob turned and the panel's
# top edge dragged 60 pixels down. The switches, levers and the saved panel height follow.
#
# usage: HeadlessPanelMouseTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

# The headless desktop shows the window's client area at (3, 41).
at() { echo "$1 $(($2 + 3)) $(($3 + 41))"; }
hold() { printf 'advance %d 55\n' "$1"; }
script="$out_dir/mouse.script"
{
  echo "frames 5"
  echo "advance 500"
  echo "frames 5"
  at click 90 460
  echo "frames 2"
  at click 90 460
  echo "frames 2"
  at click 260 460
  echo "frames 2"
  at click 260 460
  for _ in 1 2 3 4; do
    echo "frames 2"
    at click 10 460
  done
  at press 75 460
  hold 400
  at release 75 460
  echo "frames 5"
  at press 300 478
  hold 300
  at move 300 445
  hold 300
  at release 300 445
  at click 450 475
  hold 2000
  at click 630 259
  echo "frames 2"
  at press 300 176
  hold 300
  at move 300 236
  hold 300
  at release 300 236
  echo "frames 5"
  echo "save after.bmp"
  echo "end"
} >"$script"

run_seconds=240
run_headless
switches=$(grep "^Panel switches:" "$log" | tail -1)
aircraft=$(grep "^Aircraft:" "$log" | tail -1)
[ -n "$switches" ] && [ -n "$aircraft" ] || fail "the panel's last state is not in the log"
for want in master=1 avionics=1 fuel=2; do
  echo "$switches" | grep -q " $want " || fail "not $want after the clicks: $switches"
done
throttle=$(echo "$aircraft" | sed -n 's/.* throttle=\([0-9]*\).*/\1/p')
flaps=$(echo "$aircraft" | sed -n 's/.* flaps=\([0-9]*\).*/\1/p')
[ "$throttle" -ge 90 ] && [ "$throttle" -le 110 ] || fail "the throttle drag did not set it: $aircraft"
[ "$flaps" -gt 0 ] || fail "the flap lever click did not lower the flaps: $aircraft"
grep -q "Cessna 172R Skyhawk=231," "$out_dir/home/kestro/"*.ini ||
  fail "the panel edge drag did not save the height 231"
[ -s "$out_dir/home/kestro/after.bmp" ] || fail "after.bmp was not saved"
echo "panel mouse: $switches / $aircraft"
