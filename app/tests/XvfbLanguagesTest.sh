#!/usr/bin/env bash
# The program in each of its six languages in a real window: under Xvfb with the SDL
# back-end, kestro -L<letter> opens its File menu from the keyboard (F10, Down) and its exit
# question (Alt+F4), and screenshots of both go to the output folder. A translated pack
# shows other words than English, so its screenshots differ from the English ones; UK
# English words these two as English does, so its screenshots are the same. The exit
# question is answered Yes and the program ends with exit code 0.
#
# usage: XvfbLanguagesTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"

. "$(dirname "$0")/XvfbSession.sh"
xvfb_session compare

cd "$program_dir" || exit 1

# Waits until the screen stops changing, so that a screenshot shows what was drawn.
settle() {
  screen_before=""
  xvfb_poll=0.3 xvfb_wait_for 60 screen_still
  return 0
}
# Succeeds when the screen is the same as at the call before.
screen_still() {
  local now
  now=$(import -window root -depth 8 rgb:- 2>/dev/null | md5sum)
  [ "$now" = "$screen_before" ] && return 0
  screen_before=$now
  return 1
}

# The screen's picture as a hash.
screen_hash() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum; }
screen_differs() { [ "$(screen_hash)" != "$1" ]; }
# Waits until the screen has changed from the hash given (a busy machine can take its time over
# the keys just sent, and a screen that has not yet begun to change looks settled), then until it
# stops changing.
settle_after_change() {
  xvfb_poll=0.3 xvfb_wait_for 60 screen_differs "$1"
  settle
}

# Runs one language: screenshots <letter>-file-menu.png and <letter>-exit.png.
run_language() {
  local letter=$1
  # A fresh user folder each time, so that no language inherits another's placement.
  xvfb_user_folder="$home/home-$letter" xvfb_start_program "$letter" "-L$letter"
  settle
  local before
  before=$(screen_hash)
  xdotool key --window "$window" F10
  sleep 0.3
  xdotool key --window "$window" Down
  settle_after_change "$before"
  import -window root "$out_dir/$letter-file-menu.png" || fail "-L$letter: screenshot of the menu"
  xdotool key --window "$window" Escape
  sleep 0.3
  xdotool key --window "$window" Escape
  settle
  before=$(screen_hash)
  xdotool key --window "$window" alt+F4
  settle_after_change "$before"
  import -window root "$out_dir/$letter-exit.png" || fail "-L$letter: screenshot of the exit question"
  xdotool key Return
  xvfb_wait_for 60 xvfb_program_ended || fail "-L$letter: still running after the exit question"
  wait "$kestro_pid"
  local status=$?
  kestro_pid=""
  [ "$status" -eq 0 ] || fail "-L$letter: ended with $status"
}

# The count of pixels in which two screenshots differ.
differing() {
  compare -metric AE "$1" "$2" null: 2>&1 | awk '{print int($1)}'
}

for letter in e f g i s u; do
  run_language "$letter"
done

for shot in file-menu exit; do
  # English itself must show something: a menu and a box over the black frame.
  for letter in f g i s; do
    n=$(differing "$out_dir/e-$shot.png" "$out_dir/$letter-$shot.png")
    [ "$n" -gt 0 ] || fail "-L$letter: the $shot screenshot is the same as in English"
    echo "-L$letter $shot: $n pixels differ from English"
  done
  n=$(differing "$out_dir/e-$shot.png" "$out_dir/u-$shot.png")
  [ "$n" -eq 0 ] || fail "-Lu: the $shot screenshot differs from English in $n pixels"
done
# The menu and the box are really there: each shot differs from the plain window.
n=$(differing "$out_dir/e-file-menu.png" "$out_dir/e-exit.png")
[ "$n" -gt 0 ] || fail "the menu and the exit question look the same"
echo "passed: six languages; screenshots in $out_dir"
exit 0
