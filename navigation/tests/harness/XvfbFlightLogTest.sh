#!/usr/bin/env bash
# The flight log views in a real window: under Xvfb with the SDL back-end, the start-up
# flight (taken into the user folder) names the sample plan with its departure and puts the
# aircraft past the plan's third node, so the first legs are flown at once. F6 opens the
# flight log with those legs; the Right key scrolls its columns to their end, and the log is
# shot and closed with Escape. The Navigation menu's Save Flight Plan As (Alt+N, S) opens the
# save dialog proposing KSFOtoKSTS.Pln, shot and cancelled. Each covers the middle of the
# window while it is open.
#
# usage: XvfbFlightLogTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out_dir"
mkdir -p "$out_dir"

. "$here/../../../app/tests/XvfbSession.sh"
xvfb_session

export KESTRO_DEBUG=1
xvfb_pilot Tester

. "$here/FlightPastSgd.sh"
flight_past_sgd "$program_dir" "$home"
cd "$program_dir" || exit 1

xvfb_start_program kestro
sleep 2
import -window root "$out_dir/0-window.png" || fail "screenshot of the window"

shoot_and_close() {
  import -window root "$out_dir/$1.png" || fail "screenshot of $1"
  xdotool key Escape
  sleep 0.5
}
xdotool key --window "$window" F6
sleep 1
# The log's columns past the list's right edge: a click on the first row gives the list the
# focus, and the Right key moves the columns on to their end; the window is shot before and
# after.
import -window "$window" "$out_dir/1-flight-log-left.png" || fail "screenshot of the flight log"
xdotool mousemove --window "$window" 300 288 click 1
sleep 0.3
for _ in $(seq 24); do xdotool key --window "$window" Right; done
sleep 0.5
import -window "$window" "$out_dir/1-flight-log-right.png" || fail "screenshot of the flight log"
shoot_and_close 1-flight-log
# The Navigation menu's Save Flight Plan As item, in the window's own coordinates.
xdotool mousemove --window "$window" 171 31 click 1
sleep 0.5
xdotool mousemove --window "$window" 200 114 click 1
sleep 1
shoot_and_close 2-save-plan

/usr/bin/python3 "$here/ColumnsScrolled.py" "$out_dir/1-flight-log-left.png" \
  "$out_dir/1-flight-log-right.png" || fail "the flight log's last columns did not scroll into view"
grep -q "^Flight log row 0: KSFO .*| [0-2][0-9]:[0-5][0-9] |" "$out_dir/kestro-stderr.txt" ||
  fail "the flight log listed no leg flown: $(grep "Flight log" "$out_dir/kestro-stderr.txt" | head -3)"
/usr/bin/python3 - "$out_dir" <<'PY' || fail "a dialog was not on the screen"
import sys
from PIL import Image
folder = sys.argv[1]
base = Image.open(folder + "/0-window.png").convert("RGB")
for name in ("1-flight-log", "2-save-plan"):
    shot = Image.open(folder + "/" + name + ".png").convert("RGB")
    changed = sum(1 for x in range(360, 664, 8) for y in range(300, 450, 8)
                  if shot.getpixel((x, y)) != base.getpixel((x, y)))
    if changed < 200:
        print(name, "shows no dialog:", changed, "points changed")
        sys.exit(1)
PY
kill "$kestro_pid" 2>/dev/null
wait "$kestro_pid" 2>/dev/null
kestro_pid=""
echo "passed: the flight log with its last columns and the save dialog; screenshots in $out_dir"
exit 0
