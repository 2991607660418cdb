#!/usr/bin/env bash
# The program in a real window whose X server goes away: kestro says in one line that the
# connection to the display was lost and ends, rather than hanging in its clean-up with the
# processor at full load.
#
# usage: XvfbLostDisplayTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"

. "$(dirname "$0")/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1
xvfb_start_program kestro
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
xvfb_wait_for $((20 * ${KESTRO_TIME_SCALE:-1})) xvfb_program_ended ||
  fail "kestro still runs 20 s after its display went away"
wait "$kestro_pid" 2>/dev/null
code=$?
kestro_pid=""
[ "$code" -ne 0 ] || fail "kestro ended with 0 after losing its display"
grep -q "connection to the X display was lost" "$out_dir/kestro-stderr.txt" ||
  fail "kestro did not say that the display was lost: $(tail -3 "$out_dir/kestro-stderr.txt")"
echo "passed: kestro ended with $code once its display went away"
