#!/usr/bin/env bash
# The pilot dialogs in a real window: under Xvfb with the SDL back-end, a pilot with a
# sample logbook of several entries is current; the File menu opens the pilot selection, the
# pilot status and the logbook, each is shot and closed with Escape, and the logbook's file
# is left as it was. Exit and the confirmation end the program with exit code 0.
#
# usage: XvfbPilotDialogsTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out_dir"
mkdir -p "$out_dir"

. "$here/../../../../app/tests/XvfbSession.sh"
xvfb_session

unset KESTRO_PILOT
pilots="$home/kestro/PILOT"
mkdir -p "$pilots"
printf 'Sample\0' >"$pilots/CURRENT"
/usr/bin/python3 "$here/SampleLogbook.py" "$pilots/Sample.PLT" || fail "no sample logbook"
/usr/bin/python3 "$here/SampleLogbook.py" "$pilots/Second Pilot.PLT" || fail "no second pilot"
cp "$pilots/Sample.PLT" "$out_dir/Sample.PLT"
cd "$program_dir" || exit 1

xvfb_start_program kestro
sleep 1
import -window root "$out_dir/0-window.png" || fail "screenshot of the window"

# The File menu's pilot items, in the window's own coordinates.
open_from_file_menu() {
  xdotool mousemove --window "$window" 16 31 click 1
  sleep 0.5
  xdotool mousemove --window "$window" 40 "$1" click 1
  sleep 1
}
shoot_and_close() {
  import -window root "$out_dir/$1.png" || fail "screenshot of $1"
  xdotool key Escape
  sleep 0.5
}
open_from_file_menu 96
shoot_and_close 1-select-pilot
open_from_file_menu 115
shoot_and_close 2-pilot-status
open_from_file_menu 133
shoot_and_close 3-logbook

# Each dialog covers the middle of the window where the view was.
/usr/bin/python3 - "$out_dir" <<'PY' || fail "a dialog was not on the screen"
import sys
from PIL import Image
folder = sys.argv[1]
base = Image.open(folder + "/0-window.png").convert("RGB")
for name in ("1-select-pilot", "2-pilot-status", "3-logbook"):
    shot = Image.open(folder + "/" + name + ".png").convert("RGB")
    changed = sum(1 for x in range(300, 724, 8) for y in range(250, 500, 8)
                  if shot.getpixel((x, y)) != base.getpixel((x, y)))
    if changed < 200:
        print(name, "shows no dialog:", changed, "points changed")
        sys.exit(1)
PY
cmp -s "$pilots/Sample.PLT" "$out_dir/Sample.PLT" || fail "closing the dialogs changed the logbook"

xdotool mousemove --window "$window" 16 31 click 1
sleep 0.5
xdotool mousemove --window "$window" 40 186 click 1
sleep 1
xdotool key Return
xvfb_wait_for 60 xvfb_program_ended || fail "the program is still running after File, Exit"
wait "$kestro_pid"
status=$?
kestro_pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "passed: pilot selection, pilot status, logbook; screenshots in $out_dir"
exit 0
