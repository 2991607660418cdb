#!/usr/bin/env bash
# The four weather dialogs in a real window: under Xvfb with the SDL back-end the World
# menu's Weather items open the winds-aloft, clouds, surface and briefing dialogs (the
# start-up flight names a sample plan for the briefing); each is shot with its values and
# closed with Escape, and each covers the middle of the window while it is open.
#
# usage: XvfbWeatherDialogsTest.sh <program folder> <output folder>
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
# The start-up flight with a sample plan, so that the briefing has sections to list.
mkdir -p "$home/kestro/Flights/USA"
tr -d '\r' <"$program_dir/Flights/USA/startup.flt" >"$home/kestro/Flights/USA/startup.flt"
printf '\n[flightPlan]\nactive=1\nplanname=KSFOtoKSTS.Pln\ncurrentnode=0\n' \
  >>"$home/kestro/Flights/USA/startup.flt"
cd "$program_dir" || exit 1

xvfb_start_program kestro
sleep 1
import -window root "$out_dir/0-window.png" || fail "screenshot of the window"

shoot_and_close() {
  sleep 1
  import -window root "$out_dir/$1.png" || fail "screenshot of $1"
  xdotool key Escape
  sleep 0.5
}
# The World menu's Weather submenu, in the window's own coordinates: the fifth item of the
# World menu opens it to the right, and its items follow one another down from there.
weather_item() {
  xdotool mousemove --window "$window" 112 31 click 1
  sleep 0.5
  xdotool mousemove --window "$window" 140 124 click 1
  sleep 0.5
  xdotool mousemove --window "$window" 300 $((124 + 19 * $1)) click 1
}
weather_item 0
shoot_and_close 1-winds-aloft
weather_item 1
shoot_and_close 2-clouds
weather_item 2
shoot_and_close 3-surface
weather_item 3
shoot_and_close 4-briefing

/usr/bin/python3 - "$out_dir" <<'PY' || fail "a dialog was not on the screen"
import sys
from PIL import Image
folder = sys.argv[1]
base = Image.open(folder + "/0-window.png").convert("RGB")
for name in ("1-winds-aloft", "2-clouds", "3-surface", "4-briefing"):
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
echo "passed: the four weather dialogs; screenshots in $out_dir"
exit 0
