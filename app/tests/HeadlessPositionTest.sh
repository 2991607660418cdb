#!/usr/bin/env bash
# World > Position aircraft on the headless back-end, three times: the zoom tool down to the
# start-up airport and the runway tool on its runway restart the flight on that runway end;
# the aircraft symbol dragged four pixels east moves the aircraft by that much of the chart;
# the en-route tool on the Oakland VOR with NAV1 and the course chosen places the aircraft
# 10 NM out on the radial. The program logs each placement the main window applies.
#
# usage: HeadlessPositionTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

run_headless
expect_in_order "Number of runways:" "Position aircraft: placement 1 at" "RestartFlight(1, 0)" \
  "Position aircraft: placement 4 at" "En-route placement: VOR at" \
  "Position aircraft: placement 2 at" "World::Shutdown()"
grep -q "En-route placement: .* 10 NM, NAV1 1, NAV2 0, course set" "$log" ||
  fail "the en-route placement did not tune NAV1 and set the course 10 NM out"

/usr/bin/python3 - "$log" <<'PY' || fail "the placements did not put the aircraft where the chart said"
import math, re, sys
text = open(sys.argv[1], encoding="latin-1").read()
def placement(kind):
    m = re.search(r"Position aircraft: placement %d at (-?\d+), (-?\d+)" % kind, text)
    return int(m.group(1)), int(m.group(2))
runway = re.search(r"X ([0-9a-f]+), Z ([0-9a-f]+) heading (\d+)", text)
def signed(h):
    v = int(h, 16)
    return v - (1 << 32) if v >= 1 << 31 else v
x1, z1 = placement(1)
ok = (x1, z1) == (signed(runway.group(1)), signed(runway.group(2)))
# Four pixels of the whole-region chart are 0.43 degrees of longitude: over 30 km east.
x4, z4 = placement(4)
ok = ok and x4 - x1 > 30000 * 256 and abs(z4 - z1) < 15000 * 256
vor = re.search(r"En-route placement: VOR at (-?\d+), (-?\d+)", text)
x2, z2 = placement(2)
distance = math.hypot(x2 - int(vor.group(1)), z2 - int(vor.group(2)))
ok = ok and abs(distance - 10 * 474112) < 10
sys.exit(0 if ok else 1)
PY
echo "position aircraft: three placements applied"
