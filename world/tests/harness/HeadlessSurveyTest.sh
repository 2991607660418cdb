#!/usr/bin/env bash
# The developer's grid survey on the headless back-end: Alt+F2 (sent directly, as some
# desktops take it) flies the aircraft over the cells of the region's tiles, one a frame,
# writes each place to search.ini and ends with "Search Completed".
#
# usage: HeadlessSurveyTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro"
. "$(dirname "$0")/../../../app/tests/HeadlessRun.sh"

home_dir="$out_dir/home/kestro"
printf '[Debug]\r\nKBEnable=1\r\n' >"$home_dir/kestro.ini"
printf '[SearchPattern]\r\nGridW=1\r\nGridE=2\r\nGridN=5\r\nGridS=5\r\nStepSize=700000\r\n' \
  >"$home_dir/search.ini"

run_headless
expect_in_order "World::SetLoading(0)" "Grid survey: completed" "World::Shutdown()"
ini="$home_dir/search.ini"
grep -q '^SearchPattern=2' "$ini" || fail "the survey's rectangle was not written: $(cat "$ini")"
grep -qE '^Grid=05-0[12]' "$ini" || fail "the last place is not on a tile of the region: $(cat "$ini")"
grep -q '^plane_pos_x=' "$ini" || fail "no place was applied"
echo "passed: the grid survey visits the region's tiles and completes"
