#!/usr/bin/env bash
# The GPS receiver end to end. The start-up flight with the sample plan active, the aircraft
# put on the leg from the SFO VOR to SGD a third of a mile short of SGD and the co-pilot's
# navigation option on. F8 opens the GPS over the cockpit; its bezel buttons are clicked
# through the near and waypoint modes and the menu, back to navigation; then it is dragged
# by its face and resized from its bottom-right corner. Frames are read back: the picture
# stands where the display is, each button press changes it, and the menu hides the map.
# The log shows the waypoint alert near SGD and the course handed to the co-pilot for NAV1.
# A second run opens the GPS again where the first left it ([GPS] in the settings).
#
# usage: HeadlessGpsTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro/Flights/USA"
. "$(dirname "$0")/../../../app/tests/HeadlessRun.sh"

plan="$program_dir/FlightPlans/USA/KSFOtoKSTS.Pln"
[ -f "$plan" ] || fail "the sample plan $plan was not generated"
value() { sed -n "s/^$1=\(-\{0,1\}[0-9]*\).*/\1/p" "$plan" | head -n 1; }
sfo_x=$(value ptX1) sfo_z=$(value ptY1) sgd_x=$(value ptX2) sgd_z=$(value ptY2)
# A third of a nautical mile (473790.87 world units each) short of SGD along the leg.
read -r pos_x pos_z < <(awk -v ax="$sfo_x" -v az="$sfo_z" -v bx="$sgd_x" -v bz="$sgd_z" \
  'BEGIN { dx = bx - ax; dz = bz - az; f = 0.33 * 473790.87 / sqrt(dx * dx + dz * dz);
           printf "%d %d\n", bx - dx * f, bz - dz * f }')
flight="$out_dir/home/kestro/Flights/USA/startup.flt"
sed -e "s/^fmPosX=.*/fmPosX=$pos_x/" -e "s/^fmPosZ=.*/fmPosZ=$pos_z/" \
  "$program_dir/Flights/USA/startup.flt" | tr -d '\r' >"$flight"
printf '\n[flightPlan]\nactive=1\nplanname=KSFOtoKSTS.Pln\ncurrentnode=0\n' >>"$flight"
printf '\n[CoPilot]\nCoPilot=1\nNavigation=1\n' >>"$flight"

# Desktop positions: the client area sits at (3, 41) on the saved desktop and the display at
# its default (32, 32) of 256 by 256; the bezel's button strip is centred in its bottom
# frame, 6 pixels from the display's bottom edge to the buttons' middle row at 244.
dx=$((3 + 32)) dy=$((41 + 32))
button() {  # button <x inside the display>
  echo "click $((dx + $1)) $((dy + 244))"
}
# A frame takes at most three ticks: the time goes on a frame at a time, so the plan's
# tracking ticks run, and past the GPS's half second between pictures.
redraw() { printf 'advance 200\nframes 1\nadvance 200\nframes 1\nadvance 200\nframes 2\n'; }
script="$out_dir/gps.script"
{
  echo "frames 5"
  redraw
  echo "key 0x77"
  echo "frames 2"
  redraw
  echo "save nav.bmp"
  button 95  # NRST
  redraw
  echo "save near.bmp"
  button 122  # MENU
  redraw
  echo "save menu.bmp"
  button 122
  button 59  # WPT
  redraw
  echo "save wpt.bmp"
  button 76  # NAV
  redraw
  # Dragged by its face 100 right and 40 down, then 40 narrower and 60 lower from the corner.
  echo "mousedown $((dx + 128)) $((dy + 128))"
  echo "frames 1"
  echo "move $((dx + 178)) $((dy + 148))"
  echo "frames 1"
  echo "mouseup $((dx + 228)) $((dy + 168))"
  echo "frames 1"
  echo "mousedown $((dx + 100 + 254)) $((dy + 40 + 254))"
  echo "frames 1"
  echo "mouseup $((dx + 100 + 214)) $((dy + 40 + 194))"
  redraw
  echo "save moved.bmp"
  echo "end"
} >"$script"

run_seconds=180
run_headless
grep -qE "Load Failed|cannot run|GPS: no font|does not measure" "$log" &&
  fail "a GPS file or step failed: $(grep -E "Load Failed|cannot run|GPS:" "$log" | head -3)"
expect_in_order "FlightPlan::Load(FlightPlans\\USA\\KSFOtoKSTS.Pln)" \
  "Flight plan: node 1 (SFO) reached" "GPS: waypoint alert at SGD" "World::Shutdown()"
grep -qF "handed to the co-pilot" "$log" || fail "the GPS handed no course to the co-pilot"
ini="$out_dir/home/kestro/kestro.ini"
placement=$(sed -n '/^\[GPS\]/,/^\[/p' "$ini" | tr -d '\r' | grep -E '^Display' | tr '\n' ' ')
[ "$placement" = "DisplayX=132 DisplayY=72 DisplayW=216 DisplayH=196 " ] ||
  fail "the GPS placement written on close is \"$placement\""

/usr/bin/python3 - "$out_dir/home/kestro" <<'PY' || fail "the GPS frames do not show what was pressed"
import sys
from PIL import Image
d = sys.argv[1]
shots = {n: Image.open("%s/%s.bmp" % (d, n)).convert("RGB") for n in
         ("nav", "near", "menu", "wpt", "moved")}
def box(img, x, y, w, h):
    return list(img.crop((x, y, x + w, y + h)).getdata())
# The display at the default place: mostly its black map background inside the frame.
inner = box(shots["nav"], 35 + 8, 73 + 8, 240, 200)
dark = sum(1 for p in inner if max(p) < 40)
if dark < len(inner) // 2:
    sys.exit("no GPS picture at the display's place (%d of %d dark)" % (dark, len(inner)))
strip = lambda n: box(shots[n], 35 + 40, 73 + 236, 176, 16)
if strip("nav") == strip("near") or strip("near") == strip("wpt"):
    sys.exit("the mode buttons did not light in turn")
face = lambda n: box(shots[n], 35 + 8, 73 + 8, 240, 200)
if face("menu") == face("near"):
    sys.exit("the menu did not replace the map")
# Moved and resized: the picture now at (132, 72) of 216 by 196, the old place uncovered.
moved = box(shots["moved"], 3 + 132 + 8, 41 + 72 + 8, 200, 150)
if sum(1 for p in moved if max(p) < 40) < len(moved) // 2:
    sys.exit("no GPS picture at the moved place")
PY

# The next run opens the display where this one left it.
second="$out_dir/second.script"
printf 'frames 5\nadvance 600\nframes 2\nkey 0x77\nframes 2\nadvance 600\nframes 2\nsave again.bmp\nend\n' \
  >"$second"
script=$second
rm -f "$out_dir/stderr.txt"
run_headless
/usr/bin/python3 - "$out_dir/home/kestro/again.bmp" <<'PY' || fail "the second run's GPS is not where the first left it"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
inner = list(img.crop((3 + 132 + 8, 41 + 72 + 8, 3 + 132 + 200, 41 + 72 + 150)).getdata())
if sum(1 for p in inner if max(p) < 40) < len(inner) // 2:
    sys.exit("dark %d of %d" % (sum(1 for p in inner if max(p) < 40), len(inner)))
PY
echo "passed: the GPS opened, took its buttons, moved, resized and kept its place"
