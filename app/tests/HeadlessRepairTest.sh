#!/usr/bin/env bash
# The real program on the headless back-end crashes the aircraft and repairs it: the en-route
# flight "Autopilot" is opened through the open dialog (its avionics on), the
# autopilot off (Shift+C), the throttle closed and the nose pushed down until the aircraft
# hits the ground. The repair key (Escape) then leaves it cold and dark on the ground: the
# crash picture is gone from the panel, every radio window lit in flight is blank, and the
# shutdown's lines show the masters, lights and ignition off, the gear down and the aircraft
# standing.
#
# usage: HeadlessRepairTest.sh <program folder> <tool folder> <output folder>
set -u

program_dir=$1
tool_dir=$2
out_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$here/HeadlessRun.sh"

script="$out_dir/repair.script"
frames() { for _ in $(seq "$1"); do printf 'advance 165\nframes 1\n'; done; }
{
  echo "frames 5"
  echo "dialogs"
  echo "command 109"
  echo "frames 2"
  for c in A u t o p i l o t; do echo "key $c"; done
  echo "key 0x0D"
  echo "frames 5"
  frames 3
  echo "save flying.bmp"
  printf 'down 0x10\nkey C\nup 0x10\n'
  echo "key 0x30"
  for _ in $(seq 40); do echo "key 0x26"; done
  frames 400
  echo "save crashed.bmp"
  echo "key 0x1B"
  frames 5
  echo "save repaired.bmp"
  echo "end"
} >"$script"

run_seconds=240
run_headless
grep -q "FlightFile::OpenWithDialog(1)" "$log" || fail "the flight was not opened"
grep -q "PlayCrash(" "$log" || fail "the aircraft did not crash"
switches=$(grep "^Panel switches:" "$log" | tail -1)
expected="master=0 avionics=0 lights=00000 pitot=0 ignition=0 fuel=0 gear=1 crashed=0 crashView=0 onGround=1"
[ "${switches#Panel switches: }" = "$expected" ] || fail "not cold and dark: $switches"
grep -q "^Aircraft: .* otg=1 engines=0 " "$log" || fail "not standing with the engine stopped"

/usr/bin/python3 - "$here" "$tool_dir" "$program_dir" "$out_dir/font" \
  "$out_dir/home/kestro" <<'PY' || fail "the repaired panel is not what was expected"
import sys
sys.path.insert(0, sys.argv[1])
from PIL import Image
import RadioWindows as rw

glyphs = rw.load_glyphs(sys.argv[2], sys.argv[3], sys.argv[4])
flying, crashed, repaired = (Image.open("%s/%s.bmp" % (sys.argv[5], n)).convert("RGB")
                             for n in ("flying", "crashed", "repaired"))
ox, oy = rw.client_offset(repaired)
panel = (ox, oy + 171, ox + 640, oy + 480)
if list(crashed.crop(panel).getdata()) == list(repaired.crop(panel).getdata()):
    sys.exit("the crash picture is still on the panel")
base = 14
windows = [(573, 251, 5), (503, 251, 5), (505, 327, 4), (610, 327, 4), (590, 424, 8)]
lit = [rw.read(flying, glyphs, x, base + dy, cells) for x, dy, cells in windows]
if not all(text.strip() for text in lit):
    sys.exit("the radio windows were not lit before the crash: %r" % lit)
shown = [rw.read(repaired, glyphs, x, base + dy, cells) for x, dy, cells in windows]
if any(text.strip() for text in shown):
    sys.exit("radio windows still lit after the repair: %r" % shown)
PY
echo "repair: $switches"
