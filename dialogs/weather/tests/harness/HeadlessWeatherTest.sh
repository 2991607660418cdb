#!/usr/bin/env bash
# World > Surface conditions on the headless back-end: the script opens the dialog from the
# menu command, types a wind speed and presses OK; the weather takes the new wind. Then the
# clouds dialog is answered with OK and the sky is rebuilt.
#
# usage: HeadlessWeatherTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/../../../../app/tests/HeadlessRun.sh"

run_headless
expect_in_order "World::SetLoading(0)" "Surface conditions:" "Clouds and visibility:" \
  "Clouds: rebuilt from the weather" "World::Shutdown()"
grep -q "Surface conditions: .* wind [0-9]* at 25 " "$log" ||
  fail "the surface wind typed in the dialog did not reach the weather"
echo "passed: the surface-conditions dialog from the menu sets the wind"
