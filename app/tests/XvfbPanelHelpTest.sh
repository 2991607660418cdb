#!/usr/bin/env bash
# The panel under the real pointer of the real window, under Xvfb with the SDL back-end: the
# panel edge dragged down 60 pixels moves the panel and its spots, a right click on the moved
# airspeed indicator brings up its pop-up help as a pale box over the panel (a screenshot shows
# it), and the program saves the dragged height when its window is closed.
#
# usage: XvfbPanelHelpTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"

. "$(dirname "$0")/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1
xvfb_start_program kestro
sleep 3
xvfb_window_geometry
# The client area is the bottom 640 by 480 of the window, centred across it; the panel starts
# at its lowest height, its top edge at y 171.
ox=$((X + (WIDTH - 640) / 2))
oy=$((Y + HEIGHT - 480 - (WIDTH - 640) / 2))
xdotool mousemove --sync $((ox + 300)) $((oy + 176)) mousedown 1
sleep 0.5
xdotool mousemove --sync $((ox + 300)) $((oy + 206))
sleep 0.3
xdotool mousemove --sync $((ox + 300)) $((oy + 236))
sleep 0.5
xdotool mouseup 1
sleep 1
# The airspeed indicator lay round (113, 250); it moved down with the panel.
xdotool mousemove --sync $((ox + 113)) $((oy + 310)) click 3
shot="$out_dir/kestro-panel-help.png"
popup_shown() {
  import -window root "$shot" || fail "screenshot of the window"
  /usr/bin/python3 - "$shot" "$ox" "$oy" <<'PY'
import sys
from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
# The pale box under the point, within the client area.
area = image.crop((ox, oy, ox + 640, oy + 480))
pale = sum(1 for p in area.getdata() if p == (255, 255, 238))
if pale < 5000:
    sys.exit("%d pale pixels" % pale)
PY
}
# The last look says what is missing.
xvfb_poll=0.5 xvfb_wait_for 60 popup_shown 2>/dev/null || popup_shown || fail "the pop-up is not on the screen"
xdotool key Escape
sleep 0.5
xdotool windowclose "$window"
xvfb_poll=0.5 xvfb_wait_for 60 xvfb_program_ended
grep -q "Cessna 172R Skyhawk=231," "$home/kestro/"*.ini ||
  fail "the panel edge drag did not save the height 231"
echo "panel help screenshot: $shot"
