#!/usr/bin/env bash
# The program in a real window: under Xvfb with the SDL back-end, kestro opens its main
# window with the menu bar, a click opens the File menu, Exit and the confirmation close
# the program with exit code 0, and a second copy ends at once with -1. Screenshots of the
# window and of the open menu go to the output folder.
#
# usage: XvfbMenuTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"

. "$(dirname "$0")/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1
xvfb_start_program kestro
echo "window $window at $X,$Y size ${WIDTH}x$HEIGHT"
sleep 1
import -window root "$out_dir/kestro-window.png" || fail "screenshot of the window"

# A second copy hands the focus to the first and ends with -1.
timeout 20 ./kestro >/dev/null 2>&1
second=$?
[ "$second" -eq 255 ] || fail "a second copy ended with $second, not -1"
kill -0 "$kestro_pid" 2>/dev/null || fail "the first copy ended when the second started"

# The menu bar lies under the caption; "File" is its first item.
menu_x=$(( ${KESTRO_MENU_X:-16} ))
menu_y=$(( ${KESTRO_MENU_Y:-31} ))
xdotool mousemove --window "$window" "$menu_x" "$menu_y" click 1
sleep 1
import -window root "$out_dir/kestro-file-menu.png" || fail "screenshot of the open menu"

# Exit is the last item of the File menu.
exit_x=$(( ${KESTRO_EXIT_X:-40} ))
exit_y=$(( ${KESTRO_EXIT_Y:-186} ))
xdotool mousemove --window "$window" "$exit_x" "$exit_y" click 1
sleep 1
import -window root "$out_dir/kestro-exit-question.png" || true
xdotool key Return

xvfb_wait_for 60 xvfb_program_ended ||
  fail "the program is still running after File, Exit and the confirmation"
wait "$kestro_pid"
status=$?
kestro_pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "passed: window, menu, exit; screenshots in $out_dir"
exit 0
