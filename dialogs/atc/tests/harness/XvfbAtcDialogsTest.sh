#!/usr/bin/env bash
# The ATC dialogs in a real window: under Xvfb with the SDL back-end, Shift+F4 opens the ATC
# communication dialog and the World menu's Air Traffic item the air traffic dialog; each is
# shot and closed with Escape, and each covers the middle of the window while it is open.
#
# usage: XvfbAtcDialogsTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out_dir"
mkdir -p "$out_dir"

. "$here/../../../../app/tests/XvfbSession.sh"
xvfb_session

xvfb_pilot Tester
cd "$program_dir" || exit 1

xvfb_start_program kestro
sleep 1
import -window root "$out_dir/0-window.png" || fail "screenshot of the window"

shoot_and_close() {
  import -window root "$out_dir/$1.png" || fail "screenshot of $1"
  xdotool key Escape
  sleep 0.5
}
xdotool key --window "$window" shift+F4
sleep 1
shoot_and_close 1-atc-communication
# The World menu's Air Traffic item, in the window's own coordinates.
xdotool mousemove --window "$window" 112 31 click 1
sleep 0.5
xdotool mousemove --window "$window" 140 143 click 1
sleep 1
shoot_and_close 2-air-traffic

/usr/bin/python3 - "$out_dir" <<'PY' || fail "a dialog was not on the screen"
import sys
from PIL import Image
folder = sys.argv[1]
base = Image.open(folder + "/0-window.png").convert("RGB")
for name in ("1-atc-communication", "2-air-traffic"):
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
echo "passed: ATC communication and air traffic dialogs; screenshots in $out_dir"
exit 0
