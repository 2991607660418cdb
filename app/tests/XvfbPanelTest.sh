#!/usr/bin/env bash
# The whole 172R panel in a real window: under Xvfb with the SDL back-end the start-up flight
# sits on its runway with the engine running, and a screenshot of the window shows the panel
# with the horizon's sky and ground in the attitude indicator and the running engine's oil
# pressure on its bar.
#
# usage: XvfbPanelTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"

. "$(dirname "$0")/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1
xvfb_start_program kestro
shot="$out_dir/kestro-panel.png"
# A screenshot of the window shows the panel with the horizon and the running oil pressure.
panel_shown() {
  import -window root "$shot" || fail "screenshot of the window"
  xvfb_window_geometry
  /usr/bin/python3 - "$shot" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import sys
from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
x, y, w, h = (int(v) for v in sys.argv[2:6])
# The client area is the bottom 640 by 480 of the window, centred across it.
ox, oy = x + (w - 640) // 2, y + h - 480 - (w - 640) // 2
def px(cx, cy):
    return image.getpixel((ox + cx, oy + cy))
sky, ground = px(221, 252 - 30), px(221, 252 + 30)
if not (sky[2] > sky[0] + 60 and ground[0] > ground[2] + 30):
    sys.exit("attitude sky %s and ground %s" % (sky, ground))
# The oil-pressure pointer (layout 4, base 14 + 383) stands well right of its stop.
bright = [p for p in range(0, 40) if max(px(4 + p, 14 + 383 + 1)) > 150]
if not bright or bright[0] < 12:
    sys.exit("oil pressure pointer at %s" % (bright[:1],))
PY
}
# A few seconds of flight bring the engine gauges to their running values, a busy machine's
# seconds more of them; the last look says what is missing.
xvfb_poll=1 xvfb_wait_for 60 panel_shown 2>/dev/null || panel_shown || fail "the panel is not on the screen"
echo "panel screenshot: $shot"
