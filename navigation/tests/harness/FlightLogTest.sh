#!/usr/bin/env bash
# The flight log in the real program on the headless back-end. The start-up flight, taken
# into the user folder, names the sample plan with its departure at 10:00 and puts the
# aircraft just past the plan's third node (the SGD VOR), so the first tracking ticks reach
# SFO and SGD. The log then lists the two legs flown with their actual times and arrivals
# and the leg ahead without them; the close-plan button empties it, Cancel makes the plan
# active again, and the log opened once more lists it; the Right key brings its last columns
# into view.
#
# usage: FlightLogTest.sh <program folder> <script folder> <output folder>
set -u
program_dir=$1
script="$2/FlightLog.script"
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/../../../app/tests/HeadlessRun.sh"

. "$(dirname "$0")/FlightPastSgd.sh"
flight_past_sgd "$program_dir" "$out_dir/home"

run_headless
grep -q "cannot run" "$log" && fail "a script step was refused"
expect_in_order "Flight plan: node 2 (SGD) reached" "Flight log: KSFO to KSTS, 4 rows" \
  "Flight log row 0" "Flight log row 2" "Flight log: No active flight plan, 0 rows" \
  "Flight log: KSFO to KSTS, 4 rows"
# The first log: the rows of the legs flown have an actual time and arrival (the 8th and
# 11th cells), the leg from SGD on has neither; the departure row's arrival is a clock time.
rows=$(grep -m 4 "^Flight log row" "$log")
cell() { echo "$rows" | sed -n "$(($1 + 1))p" | awk -F'|' -v c="$2" '{ gsub(/^.*: /, "", $1); gsub(/ /, "", $c); print $c }'; }
for row in 0 1; do
  [ -n "$(cell $row 8)" ] || fail "row $row has no actual time: $(echo "$rows" | sed -n "$((row + 1))p")"
  cell $row 11 | grep -qE '^[0-2][0-9]:[0-5][0-9]$' ||
    fail "row $row has no actual arrival: $(echo "$rows" | sed -n "$((row + 1))p")"
done
[ -z "$(cell 2 8)$(cell 2 11)" ] || fail "the leg not flown shows actuals: $(echo "$rows" | sed -n 3p)"
# The log opened again, before and after the Right keys.
/usr/bin/python3 "$(dirname "$script")/ColumnsScrolled.py" "$out_dir/home/kestro/flight-log-left.bmp" \
  "$out_dir/home/kestro/flight-log-right.bmp" || fail "the last columns did not scroll into view"
echo "flight log: the legs flown listed with their actuals, the plan closed and given back, its last columns scrolled into view"
