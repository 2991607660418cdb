#!/usr/bin/env bash
# The program's window and the host window act as one, under Xvfb with a window manager
# (openbox) and the SDL back-end: the host window has no frame of the window manager's own,
# dragging the program's caption moves it, Alt+A opens the Aircraft menu, the minimise button
# iconifies it and the window manager brings it back, maximise goes full screen (a dialog shows
# over it) and Alt+Return gives the place back, and the close button asks before the program
# ends with 0. Then
# SIGTERM, SIGINT and destroying the window from outside each end a fresh run with exit code
# 0 and the exit-time settings written. Screenshots go to the output folder.
#
# usage: XvfbHostWindowTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool, xprop, openbox or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"

. "$(dirname "$0")/XvfbSession.sh"
xvfb_session xprop xwininfo openbox

read -r screen_w screen_h < <(xdotool getdisplaygeometry)

HOME=$home openbox --sm-disable >"$out_dir/openbox.txt" 2>&1 &
wm_pid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
xvfb_wait_for 60 wm_up || fail "openbox did not start"

cd "$program_dir" || exit 1
settings="$home/kestro/kestro.ini"

# Starts the program with fresh settings and waits for its window.
start() {
  rm -f "$settings"
  KESTRO_DEBUG=1 xvfb_start_program "kestro-$1"
  sleep 1
}

# Waits for the program to end by itself and checks its exit code and the settings.
ended_cleanly() {
  xvfb_wait_for 60 xvfb_program_ended || fail "$1: the program is still running"
  wait "$kestro_pid"
  local status=$?
  kestro_pid=""
  [ "$status" -eq 0 ] || fail "$1: the program ended with $status"
  if ! grep -q '^MainW=640' "$settings" 2>/dev/null; then
    # What the program wrote and said, for the one who reads the failure.
    echo "settings file:" >&2
    cat "$settings" >&2 2>/dev/null || echo "(none)" >&2
    tail -n 20 "$out_dir/kestro-$1-stderr.txt" >&2 2>/dev/null
    fail "$1: the exit-time settings were not written"
  fi
}

map_state() { xwininfo -id "$window" | sed -n 's/.*Map State: *//p'; }

map_state_is() { [ "$(map_state)" = "$1" ]; }
wait_map_state() { xvfb_wait_for 60 map_state_is "$1"; }

# Succeeds once the window stands at <x>,<y> and, when given, is <width> wide and <height> high.
window_at() {
  xvfb_window_geometry
  [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ] && [ "$WIDTH" -eq "${3:-$WIDTH}" ] &&
    [ "$HEIGHT" -eq "${4:-$HEIGHT}" ]
}

# ---- One run through the window's own controls ----
start controls
import -window root "$out_dir/host-window.png" || fail "screenshot of the window"
xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '= 0, 0, 0, 0' ||
  fail "the window manager framed the window: $(xprop -id "$window" _NET_FRAME_EXTENTS)"

# The caption lies 10 pixels below the window's top; its buttons at its right end.
xvfb_window_geometry
x0=$X
y0=$Y
xdotool mousemove $((x0 + 100)) $((y0 + 10)) mousedown 1 sleep 0.2 \
  mousemove $((x0 + 130)) $((y0 + 30)) sleep 0.2 \
  mousemove $((x0 + 160)) $((y0 + 50)) sleep 0.3 mouseup 1
xvfb_wait_for 60 window_at $((x0 + 60)) $((y0 + 40)) ||
  fail "dragging the caption by 60,40 moved the window from $x0,$y0 to $X,$Y"
x0=$X
y0=$Y

# Alt+A opens the Aircraft menu (Alt+F is the right fuel switch): the picture under the menu
# bar changes.
xdotool windowfocus --sync "$window" 2>/dev/null
import -window root -crop 200x150+$((x0 + 3))+$((y0 + 41)) "$out_dir/before-alt-a.png"
xdotool key alt+a
sleep 0.7
import -window root "$out_dir/host-alt-a.png" || fail "screenshot of Alt+A"
import -window root -crop 200x150+$((x0 + 3))+$((y0 + 41)) "$out_dir/after-alt-a.png"
/usr/bin/python3 - "$out_dir/before-alt-a.png" "$out_dir/after-alt-a.png" <<'EOF' ||
import sys
from PIL import Image, ImageChops
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
sys.exit(0 if ImageChops.difference(a, b).getbbox() else 1)
EOF
  fail "Alt+A opened no menu"
# The first Escape closes the menu, the second leaves the menu bar.
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3

# Minimise: the window manager iconifies the window; bringing it back restores it.
xdotool mousemove $((x0 + 598)) $((y0 + 11)) click 1
wait_map_state IsUnMapped || fail "minimise left the window $(map_state)"
xprop -id "$window" WM_STATE | grep -q Iconic || fail "minimise did not iconify the window"
xdotool windowactivate "$window" 2>/dev/null
wait_map_state IsViewable || fail "the window did not come back: $(map_state)"
sleep 0.5
import -window root "$out_dir/host-restored.png" || fail "screenshot after restoring"

# Maximise is the full screen through DirectDraw: the picture fills the screen. A dialog
# (Ctrl+O, the open-flight dialog) shows over it, Escape closes it, and Alt+Return gives the
# window its place back.
xdotool mousemove $((x0 + 614)) $((y0 + 11)) click 1
sleep 0.3
# The pointer leaves the top of the picture, where resting brings the menu bar.
xdotool mousemove $((screen_w / 2)) $((screen_h / 2)) sleep 0.2 mousemove $((screen_w / 2 + 8)) $((screen_h / 2))
sleep 1.2
# Full screen presents through a renderer, for which the host may make its native window anew.
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Velantro 07 Demo" 2>/dev/null |
         head -n 1)
[ -n "$window" ] || fail "no window titled \"Velantro 07 Demo\" in full screen"
# The window the search found first may be the one the renderer is about to replace.
full_screen() {
  window=$(xdotool search --onlyvisible --name "Velantro 07 Demo" 2>/dev/null | tail -n 1)
  [ -n "$window" ] || return 1
  xvfb_window_geometry
  [ "$WIDTH" -eq "$screen_w" ] && [ "$HEIGHT" -eq "$screen_h" ]
}
xvfb_wait_for 60 full_screen ||
  fail "maximise made the window ${WIDTH}x$HEIGHT, not ${screen_w}x$screen_h"
import -window root "$out_dir/host-full-screen.png" || fail "screenshot of the full screen"
xdotool key ctrl+o
sleep 1
import -window root "$out_dir/host-full-screen-dialog.png" || fail "screenshot of the dialog"
/usr/bin/python3 - "$out_dir/host-full-screen.png" "$out_dir/host-full-screen-dialog.png" <<'EOF' ||
import sys
from PIL import Image, ImageChops
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
w, h = a.size
box = (w // 4, h // 4, w * 3 // 4, h * 3 // 4)
sys.exit(0 if ImageChops.difference(a.crop(box), b.crop(box)).getbbox() else 1)
EOF
  fail "no dialog showed over the full screen"
xdotool key Escape
sleep 1
import -window root "$out_dir/host-full-screen-after-dialog.png" || fail "screenshot after the dialog"
kill -0 "$kestro_pid" 2>/dev/null || fail "the program ended with the dialog"
xdotool key alt+Return
sleep 1.5
xvfb_wait_for 60 window_at "$x0" "$y0" 646 ||
  fail "back from full screen the window is at $X,$Y size ${WIDTH}x$HEIGHT, not at $x0,$y0"
import -window root "$out_dir/host-windowed-again.png" || fail "screenshot after full screen"

# Close asks first; Yes ends the program with 0 and its settings written.
xdotool mousemove $((x0 + 633)) $((y0 + 11)) click 1
sleep 1
import -window root "$out_dir/host-close-question.png" || fail "screenshot of the question"
kill -0 "$kestro_pid" 2>/dev/null || fail "close ended the program without asking"
xdotool key Return
ended_cleanly "close"

# ---- What ends a session ends the program the same way ----
for signal in TERM INT; do
  start "sig$signal"
  kill -"$signal" "$kestro_pid"
  ended_cleanly "SIG$signal"
done
start windowclose
xdotool windowclose "$window"
ended_cleanly "xdotool windowclose"

echo "passed: frame, caption drag, Alt+A, minimise, full screen with a dialog, close, signals, windowclose;" \
     "screenshots in $out_dir"
exit 0
