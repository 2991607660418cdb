#!/usr/bin/env bash
# The facility dialogs in a real window: under Xvfb with the SDL back-end, World > Go to
# Airport opens the airports wizard (shot on its airport page and, after the first letters
# of an airport and Next, on its runway page) and Navigation > Navigation Aids the nav-aid
# sheet (shot on each of its four pages); each covers the middle of the window.
#
# usage: XvfbFacilityDialogsTest.sh <program folder> <output folder>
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

shoot() {
  sleep 0.7
  import -window root "$out_dir/$1.png" || fail "screenshot of $1"
}
# Points in the window's own coordinates, as on the headless desktop.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}

# World > Go to Airport, the menu's second item.
click 112 31
click 150 70
shoot 1-wizard-airports
xdotool type --delay 100 met
click 370 483
shoot 2-wizard-runways
xdotool key Escape
sleep 0.5

# Navigation > Navigation Aids, the menu's first item.
click 172 31
click 210 51
shoot 3-navaids-vors
click 235 102
shoot 4-navaids-ndbs
click 347 102
shoot 5-navaids-ils
click 459 102
shoot 6-navaids-waypoints
xdotool key Escape
sleep 0.5

/usr/bin/python3 - "$out_dir" <<'PY' || fail "a dialog was not on the screen"
import sys
from PIL import Image
folder = sys.argv[1]
base = Image.open(folder + "/0-window.png").convert("RGB")
names = ["1-wizard-airports", "2-wizard-runways", "3-navaids-vors", "4-navaids-ndbs",
         "5-navaids-ils", "6-navaids-waypoints"]
shots = {n: Image.open(folder + "/" + n + ".png").convert("RGB") for n in names}
for name, shot in shots.items():
    changed = sum(1 for x in range(260, 760, 8) for y in range(220, 600, 8)
                  if shot.getpixel((x, y)) != base.getpixel((x, y)))
    if changed < 400:
        print(name, "shows no dialog:", changed, "points changed")
        sys.exit(1)
# Each page of a sheet looks unlike the one before it.
for a, b in zip(names, names[1:]):
    if a[2:] .split("-")[0] != b[2:].split("-")[0]:
        continue
    if shots[a].tobytes() == shots[b].tobytes():
        print(b, "looks like", a)
        sys.exit(1)
PY
kill "$kestro_pid" 2>/dev/null
wait "$kestro_pid" 2>/dev/null
kestro_pid=""
echo "passed: airports wizard and nav-aid sheet pages; screenshots in $out_dir"
exit 0
