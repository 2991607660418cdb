#!/usr/bin/env bash
# The GPS in a real window: under Xvfb with the SDL back-end, the start-up flight with the
# sample plan active; F8 opens the GPS, its bezel buttons and the shifted keypad plus are
# used as a pilot would. Screenshots: the navigation page with the plan, the nearest page,
# the near menu, and the moving map around the start-up airport zoomed in, with the airways
# switched on in that menu. Each screenshot must show the GPS picture where it stands.
#
# usage: XvfbGpsTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$(realpath "$1")
out_dir=$(realpath -m "$2")
mkdir -p "$out_dir"

. "$(dirname "$0")/../../../app/tests/XvfbSession.sh"
xvfb_session

export KESTRO_PILOT=${KESTRO_PILOT:-Tester}
mkdir -p "$home/kestro/Flights/USA"
tr -d '\r' <"$program_dir/Flights/USA/startup.flt" >"$home/kestro/Flights/USA/startup.flt"
printf '\n[flightPlan]\nactive=1\nplanname=KSFOtoKSTS.Pln\ncurrentnode=0\n' \
  >>"$home/kestro/Flights/USA/startup.flt"
cd "$program_dir" || exit 1

xvfb_start_program gps
sleep 3
xdotool windowfocus --sync "$window" 2>/dev/null || true

# The display's default place in the window: the client area at (3, 41), the display at
# (32, 32) in it, the middle of the button strip 244 below the display's top.
gx=$((3 + 32)) gy=$((41 + 32))
press() {  # press <x of the button inside the display>
  xdotool mousemove --window "$window" $((gx + $1)) $((gy + 244)) click 1
  sleep 1.5
}
shot() {  # shot <name>: the screen, then the GPS face must be mostly its dark background
  import -window root "$out_dir/$1.png" || fail "screenshot $1"
  /usr/bin/python3 - "$out_dir/$1.png" $((X + gx + 8)) $((Y + gy + 8)) <<'PY' ||
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x, y = int(sys.argv[2]), int(sys.argv[3])
face = list(img.crop((x, y, x + 240, y + 200)).getdata())
dark = sum(1 for p in face if max(p) < 40)
sys.exit(0 if dark > len(face) // 2 else "dark %d of %d" % (dark, len(face)))
PY
    fail "no GPS picture in $1.png"
}

xdotool key --window "$window" F8
sleep 3
shot gps-navigation
press 95  # NRST
shot gps-nearest
press 122  # MENU
shot gps-near-menu
press 152  # down to "Show Victor Routes"
press 176  # YES
press 122  # closed
press 76   # NAV: the navigation layers now with the airways
for _ in 1 2 3 4 5 6 7 8; do
  xdotool key --window "$window" shift+KP_Add
  sleep 0.3
done
sleep 2
shot gps-map

kill "$kestro_pid"
wait "$kestro_pid"
kestro_pid=""
grep -qE "GPS: no font|does not measure" "$out_dir/gps-stderr.txt" &&
  fail "the GPS art did not load"
echo "passed: GPS screenshots in $out_dir"
exit 0
