#!/usr/bin/env bash
# Context help in a real window: under Xvfb with the SDL back-end, the World menu's Air
# Traffic item opens its dialog, F1 shows the help pop-up of its first check box (its linked
# text drawn in dark green), and a click on that text opens the help viewer on the text's
# topic. Each step is shot.
#
# usage: XvfbHelpTest.sh <program folder> <output folder>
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
cd "$program_dir" || exit 1

xvfb_start_program kestro
sleep 1
# The World menu's Air Traffic item, in the window's own coordinates.
xdotool mousemove --window "$window" 112 31 click 1
sleep 0.5
xdotool mousemove --window "$window" 140 143 click 1
sleep 1
import -window root "$out_dir/0-dialog.png" || fail "screenshot of the dialog"
xdotool key F1

# Where the pop-up drew its linked text: the dark green points that were not there before.
popup_link() {
  import -window root "$out_dir/1-popup.png" || fail "screenshot of the pop-up"
  link=$(/usr/bin/python3 - "$out_dir" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
before = Image.open(folder + "/0-dialog.png").convert("RGB")
after = Image.open(folder + "/1-popup.png").convert("RGB")
w, h = after.size
points = [(x, y) for y in range(0, h, 2) for x in range(0, w, 2)
          if after.getpixel((x, y)) != before.getpixel((x, y))
          and after.getpixel((x, y))[1] > 90 and max(after.getpixel((x, y))[0],
                                                     after.getpixel((x, y))[2]) < 60]
if len(points) < 20:
    sys.exit(1)
xs = sorted(p[0] for p in points)
ys = sorted(p[1] for p in points)
print(xs[len(xs) // 2], ys[len(ys) // 2])
PY
)
}
xvfb_poll=0.5 xvfb_wait_for 60 popup_link || fail "the pop-up shows no linked text"
# shellcheck disable=SC2086
xdotool mousemove $link click 1
sleep 1
import -window root "$out_dir/2-viewer.png" || fail "screenshot of the help viewer"
grep -aq "Context help: 4E360600" "$out_dir/kestro-stderr.txt" ||
  fail "the pop-up was not the check box's"
grep -aq "Help viewer: topic 10706" "$out_dir/kestro-stderr.txt" ||
  fail "the click on the text did not open its topic"
kill "$kestro_pid" 2>/dev/null
wait "$kestro_pid" 2>/dev/null
kestro_pid=""
echo "passed: the help pop-up and the help viewer; screenshots in $out_dir"
exit 0
