#!/usr/bin/env bash
# Plan files in the real program on the headless back-end: the sample plan is opened from
# the menu, saved as trip.Pln through Save As and opened again; the new file holds the
# plan's nodes, settings and weather, and the log shows both opens.
#
# usage: PlanFilesTest.sh <program folder> <script folder> <output folder>
set -u
program_dir=$1
script="$2/SaveAsAndOpen.script"
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/../../../app/tests/HeadlessRun.sh"

run_headless
grep -q "cannot run" "$log" && fail "a script step was refused"
saved="$out_dir/home/kestro/FlightPlans/USA/trip.Pln"
[ -f "$saved" ] || fail "Save As wrote no trip.Pln"
sample="$program_dir/FlightPlans/USA/KSFOtoKSTS.Pln"
# The same keys, whatever their order in the file.
sort_keys() { tr -d '\r' <"$1" | grep '=' | sort; }
[ "$(sort_keys "$saved")" = "$(sort_keys "$sample")" ] || {
  diff <(sort_keys "$sample") <(sort_keys "$saved") | head -20
  fail "trip.Pln does not hold the sample plan's nodes, settings and weather"
}
[ ! -e "$saved.tmp" ] || fail "the scratch file of the save was left behind"
expect_in_order "ksfotoksts.Pln opened" "RestartFlight(1, 1)" "trip.Pln opened" \
  "RestartFlight(1, 1)"
echo "plan files: saved as trip.Pln and opened again"
