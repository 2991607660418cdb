#!/usr/bin/env bash
# Plan files that fail, in the real program on the headless back-end:
# - a Save As into a plans folder that takes no new file tells the user which file was not
#   saved, and the trip.Pln already there keeps every byte;
# - opening a damaged plan tells the user which file did not load, and the world keeps the
#   plan it had: saved afterwards as after.Pln it holds the sample plan's keys.
#
# usage: PlanFaultsTest.sh <program folder> <script folder> <output folder>
set -u
program_dir=$1
scripts=$2
out_root=$3
[ -d "$out_root" ] && chmod -R u+w "$out_root"
rm -rf "$out_root"
. "$(dirname "$0")/../../../app/tests/HeadlessRun.sh"
sample="$program_dir/FlightPlans/USA/KSFOtoKSTS.Pln"
sort_keys() { tr -d '\r' <"$1" | grep '=' | sort; }

# The save that fails.
out_dir="$out_root/save"
script="$scripts/SaveFails.script"
plans="$out_dir/home/kestro/FlightPlans/USA"
mkdir -p "$plans"
printf '[Settings]\r\nstCount=2\r\nstOld=1\r\n' >"$plans/trip.Pln"
cp "$plans/trip.Pln" "$out_dir/trip.before"
# The scratch file's name is taken, and the folder is read-only where that holds.
mkdir "$plans/trip.Pln.tmp"
chmod a-w "$plans"
run_headless
chmod u+w "$plans"
grep -q "cannot run" "$log" && fail "a script step was refused"
expect_in_order "ksfotoksts.Pln opened" "Flight plan: The flight plan could not be saved as"
grep -F "Flight plan: The flight plan could not be saved as" "$log" | grep -qi "trip.Pln" ||
  fail "the message does not name trip.Pln"
cmp -s "$plans/trip.Pln" "$out_dir/trip.before" || fail "the old trip.Pln was changed"
echo "plan files: the failed save was reported and the old file kept"

# The damaged plan.
out_dir="$out_root/open"
script="$scripts/OpenDamaged.script"
plans="$out_dir/home/kestro/FlightPlans/USA"
mkdir -p "$plans"
printf '[Settings]\r\nstCount=3\r\n[Points]\r\nptIdent0=KSFO\r\nptX0=12\r\n' >"$plans/broken.Pln"
run_headless
grep -q "cannot run" "$log" && fail "a script step was refused"
expect_in_order "ksfotoksts.Pln opened" "broken.Pln not loaded" \
  "Flight plan: The flight plan"
grep -F "Flight plan: The flight plan" "$log" | grep -F "broken.Pln" | grep -q "was not loaded" ||
  fail "the message does not say broken.Pln was not loaded"
grep -q "broken.Pln opened" "$log" && fail "the damaged plan was taken"
[ -f "$plans/after.Pln" ] || fail "the world's plan was not saved as after.Pln"
[ "$(sort_keys "$plans/after.Pln")" = "$(sort_keys "$sample")" ] || {
  diff <(sort_keys "$sample") <(sort_keys "$plans/after.Pln") | head -20
  fail "the world's plan changed with the damaged file"
}
echo "plan files: the damaged plan was refused and the world's plan kept"
