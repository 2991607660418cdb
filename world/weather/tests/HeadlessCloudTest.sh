#!/usr/bin/env bash
# The real program on the headless back-end under cloud.
# An overcast layer 1000 to 2000 ft, by day: from the runway the top of the view is the
# layer's grey underside, and from 3000 m the lower part of the view is the layer's white top
# where the ground would show.
# The default three-layer flight climbing from below its scattered layer through it to above
# it, by day and at dusk, on the software and the Glide surface: the underside overhead and the
# horizon band greyer than under a clear sky, the fill inside the cloud body, the layer's top
# below and the broken layer overhead; each view darker at dusk than by day.
# The default instrument-conditions flight: the overcast overhead at its ceiling from the
# runway, and nothing but the overcast from above it.
#
# usage: HeadlessCloudTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
base_dir=$3
rm -rf "$base_dir"
mkdir -p "$base_dir"
out_dir=$base_dir
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../../app/tests/HeadlessRun.sh"
cloud_py="$here/HeadlessCloud.py"
sky_py="$here/HeadlessSky.py"
noon=$(/usr/bin/python3 "$sky_py" noon 0)
software_script=$script
glide_script="$here/HeadlessSkyGlide.script"
flights="$program_dir/Flights/USA"

# run <name> <flight|climb> <source flight> <utc second> <altitude metres> [glide]
run() {
  out_dir="$base_dir/$1"
  mkdir -p "$out_dir/home/kestro/Flights/USA"
  script=$software_script
  [ "${6:-}" = glide ] && script=$glide_script
  /usr/bin/python3 "$cloud_py" "$2" "$3" "$4" "$5" \
    >"$out_dir/home/kestro/Flights/USA/startup.flt" || fail "no flight for $1"
  run_headless
  grep -q "Load Failed" "$log" && fail "$1: a load failed: $(grep "Load Failed" "$log" | head -3)"
  [ -s "$out_dir/home/kestro/sky.bmp" ] || fail "$1: sky.bmp was not saved"
  frame="$out_dir/home/kestro/sky.bmp"
}

# check <what> <failure> <frames...>
check() {
  local what=$1 failure=$2
  shift 2
  /usr/bin/python3 "$cloud_py" "$what" "$@" || fail "$failure"
}

run below flight "$flights/startup.flt" "$noon" 0
check below "from below: the layer's underside is not overhead" "$frame"
run above flight "$flights/startup.flt" "$noon" 3000
check above "from above: the layer's top is not below the view" "$frame"
read -r lat lon <<<"$(/usr/bin/python3 "$sky_py" place "$log")"
read -r dusk _ <<<"$(/usr/bin/python3 "$sky_py" when "$lat" "$lon" -4 setting)"

# Below the scattered layer (2000 ft), in its body and between it and the broken layer.
for surface in software glide; do
  run "clear-$surface" climb "$flights/startup.flt" "$noon" 300 "$surface"
  clear=$frame
  for time in day dusk; do
    utc=$noon
    [ $time = dusk ] && utc=$dusk
    name="$surface-$time"
    run "$name-below" climb "$flights/Clouds.flt" "$utc" 300 "$surface"
    check climb-below "$name: under the layers the underside or the horizon band is wrong" \
      "$frame" "$clear"
    run "$name-inside" climb "$flights/Clouds.flt" "$utc" 850 "$surface"
    check climb-inside "$name: inside the scattered layer the view is not its fill" "$frame"
    run "$name-above" climb "$flights/Clouds.flt" "$utc" 1400 "$surface"
    check climb-above "$name: over the scattered layer its top or the layer above is wrong" \
      "$frame"
  done
  for place in below inside above; do
    check darker "$surface $place: the clouds are not darker at dusk" \
      "$base_dir/$surface-dusk-$place/home/kestro/sky.bmp" \
      "$base_dir/$surface-day-$place/home/kestro/sky.bmp"
  done
  # The overcast's ceiling is 800 ft above the runway.
  run "$surface-imc-below" climb "$flights/Instrument.flt" "$noon" 0 "$surface"
  check imc-below "$surface: from the runway the overcast is not overhead" "$frame"
  run "$surface-imc-above" climb "$flights/Instrument.flt" "$noon" 500 "$surface"
  check imc-above "$surface: above the overcast the view is not the overcast" "$frame"
done
echo "passed: the cloud layers from below, inside and above, by day and at dusk, and the" \
  "overcast, on the software and the Glide surface"
