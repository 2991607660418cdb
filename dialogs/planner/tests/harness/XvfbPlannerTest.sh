#!/usr/bin/env bash
# The flight-planning wizard in a real window: under Xvfb with the SDL back-end, Navigation >
# New Flight Plan opens it; a shot of each page on the way: the route settings, the
# departure (San Francisco typed), the destination (Santa Rosa), the map and the briefing;
# each covers the middle of the window and looks unlike the page before it.
#
# usage: XvfbPlannerTest.sh <program folder> <output folder>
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

xvfb_start_program kestro -R7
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

# Navigation > New Flight Plan, by its letter.
click 172 31
xdotool key n
shoot 1-planner-route
xdotool key Return
sleep 0.5
xdotool type --delay 100 "san f"
shoot 2-planner-departure
xdotool key Return
sleep 0.5
xdotool type --delay 100 ch
shoot 3-planner-destination
xdotool key Return
shoot 4-planner-map
xdotool key Return
shoot 5-planner-briefing
click 469 498
sleep 0.5

/usr/bin/python3 - "$out_dir" <<'PY' || fail "a page was not on the screen"
import sys
from PIL import Image
folder = sys.argv[1]
base = Image.open(folder + "/0-window.png").convert("RGB")
names = ["1-planner-route", "2-planner-departure", "3-planner-destination", "4-planner-map",
         "5-planner-briefing"]
shots = {n: Image.open(folder + "/" + n + ".png").convert("RGB") for n in names}
for name, shot in shots.items():
    changed = sum(1 for x in range(260, 560, 8) for y in range(160, 460, 8)
                  if shot.getpixel((x, y)) != base.getpixel((x, y)))
    if changed < 400:
        print(name, "shows no wizard:", changed, "points changed")
        sys.exit(1)
for a, b in zip(names, names[1:]):
    if shots[a].tobytes() == shots[b].tobytes():
        print(b, "looks like", a)
        sys.exit(1)
PY
kill "$kestro_pid" 2>/dev/null
wait "$kestro_pid" 2>/dev/null
kestro_pid=""
echo "passed: the planner's pages; screenshots in $out_dir"
exit 0
