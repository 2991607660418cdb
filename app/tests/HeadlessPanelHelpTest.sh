#!/usr/bin/env bash
# A right click on a panel instrument in the real program on the headless back-end: the
# airspeed indicator's pop-up comes up over the panel with its translated text, and a left
# click on that text opens the help viewer on the text's topic.
#
# usage: HeadlessPanelHelpTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

# The headless desktop shows the window's client area at (3, 41); the panel starts at its
# lowest height, so the airspeed indicator lies round (113, 250) of the client area.
x=$((113 + 3))
y=$((250 + 41))
script="$out_dir/panel-help.script"
{
  echo "frames 5"
  echo "click $x $y 1"
  echo "frames 3"
  echo "save popup.bmp"
  # The pop-up's text starts a little below the point it explains, centred under it.
  echo "click $x $((y + 30))"
  echo "frames 5"
  echo "save viewer.bmp"
  echo "end"
} >"$script"

run_headless
expect_in_order "Context help: 0000271E" "Help viewer: topic 10688" "World::Shutdown()"
popup=$(find "$out_dir/home" -name popup.bmp | head -n 1)
[ -n "$popup" ] && [ -s "$popup" ] || fail "the frame with the pop-up was not saved"
# The pop-up's text is drawn as a link (green) on the saved frame.
link=$(/usr/bin/python3 -c "
from PIL import Image
im = Image.open('$popup').convert('RGB')
print(sum(1 for p in im.getdata() if p == (0, 128, 0)))")
[ "$link" -gt 500 ] || fail "the pop-up's linked text is not on the saved frame ($link pixels)"
# The text stands on the pop-up's pale box, not straight on the panel.
pale=$(/usr/bin/python3 -c "
from PIL import Image
im = Image.open('$popup').convert('RGB')
print(sum(1 for p in im.getdata() if p == (255, 255, 238)))")
[ "$pale" -gt 5000 ] || fail "the pop-up's pale box is not on the saved frame ($pale pixels)"
echo "panel help: the airspeed indicator's pop-up and its topic in the viewer"
