#!/usr/bin/env bash
# The program on a machine with no display: with the SDL back-end and neither an X nor a
# Wayland display named, kestro says in one line that it found none and how to run without
# one, and ends with a non-zero code instead of running a window nobody sees.
#
# usage: NoDisplayTest.sh <program folder>
# Exit code 77 (skipped) where a console display (a DRM device) could show the window.
set -u

program_dir=$1
if compgen -G "/dev/dri/card*" >/dev/null; then
  echo "this machine has a DRM device that may show the window: skipping"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

cd "$program_dir" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER KESTRO_PLATFORM=sdl XDG_DATA_HOME="$home" \
  timeout -s KILL $((30 * ${KESTRO_TIME_SCALE:-1})) ./kestro >"$home/out" 2>"$home/err"
code=$?
fail() {
  echo "$1"
  echo "--- stderr:"
  cat "$home/err"
  exit 1
}
[ "$code" -ne 0 ] || fail "kestro ended with 0 although it showed nothing"
[ "$code" -ne 137 ] || fail "kestro kept running without a display"
[ "$(wc -l <"$home/err")" -eq 1 ] || fail "expected exactly one line on stderr"
grep -q "no display" "$home/err" || fail "the line does not say that no display was found"
grep -q "KESTRO_PLATFORM=headless" "$home/err" || fail "the line does not say how to run without one"
echo "ok: $(cat "$home/err") (exit code $code)"
