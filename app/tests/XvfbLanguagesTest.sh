#!/usr/bin/env bash
# The program in each of its six languages in a real window: under Xvfb with the SDL
# back-end, kestro -L<letter> opens its File menu from the keyboard (F10, Down) and its exit
# question (Alt+F4), and screenshots of both go to the output folder. A translated pack
# shows other words than English, so its screenshots differ from the English ones; UK
# English words these two as English does, so its menu and its box are the same as
# English's. The exit question is answered Yes and the program ends with exit code 0.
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

# The count of pixels in which two screenshots differ, in the region <w>x<h>+<x>+<y> when one
# is given (the cut-outs are kept beside the screenshots as <name>-words.png).
differing() {
  local a=$1 b=$2
  if [ $# -ge 3 ]; then
    convert "$1" -crop "$3" +repage "${1%.png}-words.png" || fail "cannot cut $3 out of $1"
    convert "$2" -crop "$3" +repage "${2%.png}-words.png" || fail "cannot cut $3 out of $2"
    a=${1%.png}-words.png b=${2%.png}-words.png
  fi
  compare -metric AE "$a" "$b" null: 2>&1 | awk '{print int($1)}'
}

for letter in e f g i s u; do
  run_language "$letter"
done

# The panel behind the menu and the box goes on warming up (the oil temperature climbs for
# minutes), and on a busy machine each language reaches its keys at another moment of that, so
# UK English is held to English only where the words are: the window's corner from its title
# down to the File menu's lower right, and the exit box. Each is found by its face colour: the
# menu's grey, which nothing else shows between the menu bar and the panel (its shadow edge two
# pixels further), and the box's, with its caption's rows above it.
menu_top=$((Y + 45))
menu_region=$(convert "$out_dir/e-file-menu.png" -crop "$((WIDTH - 6))x160+$((X + 3))+$menu_top" \
                      +repage -fill black +opaque "rgb(192,192,192)" -fill white \
                      -opaque "rgb(192,192,192)" -format '%@' info: 2>/dev/null |
              awk -F'[x+]' -v x="$X" -v y="$Y" -v left=$((X + 3)) -v top="$menu_top" \
                  '$1 > 0 { printf "%dx%d+%d+%d", left + $3 + $1 + 2 - x, top + $4 + $2 + 2 - y, x, y }')
[ -n "$menu_region" ] || fail "-Le: no File menu in the menu screenshot"
box_region=$(convert "$out_dir/e-exit.png" -fill black +opaque "rgb(39,43,47)" \
                     -fill white -opaque "rgb(39,43,47)" -format '%@' info: 2>/dev/null |
             awk -F'[x+]' '$1 > 0 && $3 >= 20 {printf "%dx%d+%d+%d", $1, $2 + 20, $3, $4 - 20}')
[ -n "$box_region" ] || fail "-Le: no exit box in the exit screenshot"
for shot in file-menu exit; do
  # English itself must show something: a menu and a box over the black frame.
  for letter in f g i s; do
    n=$(differing "$out_dir/e-$shot.png" "$out_dir/$letter-$shot.png")
    [ "$n" -gt 0 ] || fail "-L$letter: the $shot screenshot is the same as in English"
    echo "-L$letter $shot: $n pixels differ from English"
  done
  region=$menu_region
  [ "$shot" = exit ] && region=$box_region
  n=$(differing "$out_dir/e-$shot.png" "$out_dir/u-$shot.png" "$region")
  [ "$n" -eq 0 ] || fail "-Lu: the $shot screenshot differs from English in $n pixels in $region"
  echo "-Lu $shot: the same as English in $region"
done
# The menu and the box are really there: each shot differs from the plain window.
n=$(differing "$out_dir/e-file-menu.png" "$out_dir/e-exit.png")
[ "$n" -gt 0 ] || fail "the menu and the exit question look the same"
echo "passed: six languages; screenshots in $out_dir"
exit 0
