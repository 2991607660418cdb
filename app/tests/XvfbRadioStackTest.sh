#!/usr/bin/env bash
# The powered radio stack in a real window: under Xvfb with the SDL back-end the battery and
# avionics masters are on (as the start-up flight has them), and the screenshot of the window
# shows the radio windows lit with the start-up frequencies, read back through the panel font.
# The screenshot and its radio-stack crop go to the output folder.
#
# usage: XvfbRadioStackTest.sh <program folder> <tool folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
tool_dir=$2
out_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out_dir"

. "$here/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1
xvfb_start_program kestro
sleep 3
xdotool mousemove --window "$window" 320 100 click 1
sleep 2
xvfb_window_geometry
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out_dir/radio-stack-window.png" ||
  fail "screenshot of the window"

/usr/bin/python3 - "$here" "$tool_dir" "$program_dir" "$home/font" \
  "$out_dir" <<'PY' || fail "the powered radio stack is not on the screen"
import sys
sys.path.insert(0, sys.argv[1])
from PIL import Image
import RadioWindows as rw

glyphs = rw.load_glyphs(sys.argv[2], sys.argv[3], sys.argv[4])
shot = Image.open(sys.argv[5] + "/radio-stack-window.png").convert("RGB")
ox, oy = rw.client_offset(shot)
shot.crop((ox + 496, oy + 171, ox + 640, oy + 480)).save(sys.argv[5] + "/radio-stack.png")
windows = {"com1": (503, 251, 5), "nav1": (573, 251, 5), "code": (610, 327, 4)}
shown = {n: rw.read(shot, glyphs, x, 14 + dy, c) for n, (x, dy, c) in windows.items()}
if not all(t.isdigit() for t in shown.values()):
    sys.exit("the radio windows read %r" % shown)
print("radio stack: %r" % shown)
PY
xdotool key --window "$window" alt+F4 >/dev/null 2>&1 || true
echo "passed: the powered radio stack; screenshots in $out_dir"
exit 0
