#!/usr/bin/env bash
# The real program picks Oakland's runway into the surface wind of the flight's [Weather]:
# on the start-up flight the ATIS is tuned by the radio keys, which starts ATC, and the
# take-off runway ATC names is the one nearest into the wind. The surface wind is magnetic and
# the facility directory's runways face grid north, which lies some 33 degrees from magnetic
# north at Oakland (variation and grid convergence): runway 28 is 277 magnetic, 30 is 298 and
# 33 is 331, so winds from 290 and 320 lie just past the boundaries between them.
#
# usage: HeadlessRunwayWindTest.sh <program folder> <output folder>
set -u

program_dir=$1
base_dir=$2
rm -rf "$base_dir"
. "$(dirname "$0")/../../app/tests/HeadlessRun.sh"

ctrl() {
  echo "down 0x11"
  for k in "$@"; do echo "key $k"; done
  echo "up 0x11"
}

for pair in 280:28 290:30 320:33 350:33 100:10; do
  wind=${pair%%:*} runway=${pair##*:}
  out_dir="$base_dir/wind$wind"
  mkdir -p "$out_dir/home/kestro/Flights/USA"
  flight="$out_dir/home/kestro/Flights/USA/startup.flt"
  tr -d '\r' <"$program_dir/Flights/USA/startup.flt" | sed "s/^swDir=.*/swDir=$wind/" >"$flight"
  grep -q "^swDir=$wind$" "$flight" || fail "the start-up flight has no surface wind to set"
  script="$out_dir/wind.script"
  {
    echo "frames 5"
    echo "advance 500"
    echo "frames 5"
    for _ in $(seq 24); do printf 'advance 165\nframes 1\n'; done
    ctrl 0x31 0xBB 0xBB 0xBB 0xBB $(for _ in $(seq 20); do echo 0xDD; done) 0x53
    for _ in $(seq 60); do printf 'advance 165\nframes 1\n'; done
    echo "end"
  } >"$script"
  run_seconds=${RUN_SECONDS:-300}
  run_headless
  line=$(grep "^ATC: on, departure" "$log")
  [ -n "$line" ] || fail "ATC did not start with the wind from $wind"
  case "$line" in
    *"take-off runway $runway"[LRC,]*) ;;
    *) fail "with the wind from $wind: $line" ;;
  esac
  echo "wind $wind: $line"
done
