#!/usr/bin/env bash
# The facility set-up end to end on the headless back-end: the airports wizard restarts the
# flight on final with ATC's arrival under way; the nav-aid sheet's VOR set-up puts the
# aircraft 10 NM out on the radial with NAV1 tuned, TO and centred; the ILS set-up from the
# outer marker puts it on the localizer with the glideslope alive.
#
# usage: HeadlessFacilityTest.sh <program folder> <harness folder> <output folder>
set -u

program_dir=$1
harness=$2
root=$3
rm -rf "$root"
. "$harness/../../../../app/tests/HeadlessRun.sh"

run() {
  out_dir="$root/$1"
  mkdir -p "$out_dir/home"
  script="$harness/$1.script"
  run_headless
  grep -qE "not found|Load Failed|cannot run|cannot read" "$log" &&
    fail "a load failed or a script step was refused: $(grep -E "not found|Load Failed|cannot" "$log" | head -3)"
}

# The aircraft's distance from the set-up's point, in nautical miles.
distance_nm() {
  grep "Nav-aid set-up: aircraft at" "$log" | tail -1 |
    awk '{gsub(",", ""); dx = $5 - $8; dz = $6 - $9; printf "%.2f\n", sqrt(dx * dx + dz * dz) / 474112}'
}

last_autopilot() { grep "^Autopilot:" "$log" | tail -1; }

run Airports
expect_in_order "of Metropolitan Oakland Intl (KOAK), start 9, ATC on" \
  "RestartFlight(0, 1)" "FlightFile::LoadByName(172RApr.Flt, 0)" "ATC: on, arrival"
grep -q "^Aircraft:.* otg=0" "$log" || fail "the aircraft is not in the air on final"
for shot in wizard-airports wizard-runways on-final; do
  [ -s "$out_dir/home/kestro/$shot.bmp" ] || fail "$shot.bmp was not saved"
done

run NavAidsVor
expect_in_order "Nav-aid set-up: aircraft at" "Autopilot:"
grep -q "Nav-aid set-up: .*altitude 234146" "$log" || fail "the aircraft is not at 3000 feet"
[ "$(distance_nm)" = "10.00" ] || fail "the aircraft is $(distance_nm) NM from the VOR, not 10"
last_autopilot | grep -q "nav1 tofrom=1 " || fail "NAV1 shows no TO: $(last_autopilot)"
deviation=$(last_autopilot | sed 's/.*nav1 deviation=//')
# Within a degree of the radial: the placement works in whole degrees.
[ "${deviation#-}" -le 10 ] || fail "the CDI is not centred: deviation $deviation"

run NavAidsIls
# The glideslope is alive at the end: its last change after the set-up made it so, or it
# was alive already from the start-up flight's ILS and stayed so.
gs_after=$(sed -n '/Nav-aid set-up: aircraft at/,$p' "$log" | grep "NAV1 glideslope" | tail -1)
gs_last=$(grep "NAV1 glideslope" "$log" | tail -1)
[ "$gs_last" = "NAV1 glideslope alive" ] && { [ -z "$gs_after" ] || [ "$gs_after" = "$gs_last" ]; } ||
  fail "the glideslope is not alive on the localizer: ${gs_last:-never}"
grep -q "Nav-aid set-up: .*altitude 156097" "$log" || fail "the aircraft is not at 2000 feet"
[ "$(distance_nm)" = "0.00" ] || fail "the aircraft is $(distance_nm) NM from the outer marker"
last_autopilot | grep -q "nav1 tofrom=3 " || fail "NAV1 carries no localizer: $(last_autopilot)"
for shot in navaids-first navaids-ndb navaids-ils ils-setup; do
  [ -s "$out_dir/home/kestro/$shot.bmp" ] || fail "$shot.bmp was not saved"
done
echo "passed: airports wizard on final, VOR and ILS set-ups; frames in $root"
