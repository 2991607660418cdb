#!/usr/bin/env bash
# The real program on the headless back-end starts in the screen mode its settings saved: with
# "ScreenMode" 2 it comes up full screen through DirectDraw, its frames are the 640 by 480
# picture alone, and it saves the mode again at the end.
#
# usage: FullScreenStartTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro"
fail() {
  echo "FAILED: $*"
  [ -f "$out_dir/stderr.txt" ] && tail -20 "$out_dir/stderr.txt"
  exit 1
}
printf '[Settings]\r\nScreenMode=2\r\n' >"$out_dir/home/kestro/kestro.ini"
# The pointer rests in the middle: at the top of the picture it would bring the menu bar.
printf 'move 320 240\nframes 5\nadvance 500\nframes 5\nsave full-screen.bmp\nend\n' >"$out_dir/script"
cd "$out_dir" || exit 1
KESTRO_PLATFORM=headless KESTRO_DEBUG=1 KESTRO_SCRIPT="$out_dir/script" XDG_DATA_HOME="$out_dir/home" \
  timeout -s KILL $((60 * ${KESTRO_TIME_SCALE:-1})) "$program_dir/kestro" >"$out_dir/stdout.txt" 2>"$out_dir/stderr.txt"
code=$?
[ "$code" -eq 0 ] || fail "kestro ended with $code"
grep -q "MainWindow: full screen through DirectDraw" "$out_dir/stderr.txt" ||
  fail "the program did not start full screen"
size=$(/usr/bin/python3 -c "import sys; from PIL import Image; print('%dx%d' % Image.open(sys.argv[1]).size)" \
  "$out_dir/home/kestro/full-screen.bmp" 2>/dev/null)
[ "$size" = 640x480 ] || fail "the full-screen frame is \"$size\""
grep -q '^ScreenMode=2' "$out_dir/home/kestro/kestro.ini" || fail "the screen mode was not saved"
echo "passed: started full screen; frame in $out_dir"
