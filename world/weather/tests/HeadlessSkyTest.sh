#!/usr/bin/env bash
# The sky of the real program on the headless back-end, at San Francisco and at Paris, by day
# (the view turned to the low sun), at dusk (the sun 4 degrees down) and at night (the view
# turned to the rising moon). The start-up flight in the user folder sets the time and the
# heading, and holds the flight paused.
# The frames are checked against the sun's place from the almanac's low-precision formulas and
# against the camera the program logs: the day sky is blue and lighter toward the horizon and
# the sun's disc lies where its azimuth and elevation project; the dusk zenith is darker than
# the day's; the night sky is near black, every star above the horizon is lit at its pixel in
# the star colour and the moon's disc stands where its place projects.
#
# usage: HeadlessSkyTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
base_dir=$3
rm -rf "$base_dir"
mkdir -p "$base_dir"
out_dir=$base_dir
. "$(cd "$(dirname "$0")" && pwd)/../../../app/tests/HeadlessRun.sh"
sky_py="$(cd "$(dirname "$0")" && pwd)/HeadlessSky.py"

# run <name> <region> <utc second> <heading degrees>
run() {
  out_dir="$base_dir/$1"
  mkdir -p "$out_dir/home/kestro/Flights"
  local folder=USA
  kestro_args=""
  if [ "$2" = 1 ]; then folder=Europe; kestro_args="-T E"; fi
  mkdir -p "$out_dir/home/kestro/Flights/$folder"
  /usr/bin/python3 "$sky_py" flight "$program_dir/Flights/$folder/startup.flt" "$3" "$4" \
    >"$out_dir/home/kestro/Flights/$folder/startup.flt" || fail "no flight for $1"
  run_headless
  grep -q "Load Failed" "$log" && fail "$1: a load failed: $(grep "Load Failed" "$log" | head -3)"
  [ -s "$out_dir/home/kestro/sky.bmp" ] || fail "$1: sky.bmp was not saved"
}

for region in 0 1; do
  place=$([ $region = 0 ] && echo sf || echo paris)
  # The place of the start-up flight, from a first run's log.
  run "$place-probe" $region "$(/usr/bin/python3 "$sky_py" noon $region)" 0
  read -r lat lon <<<"$(/usr/bin/python3 "$sky_py" place "$log")"
  read -r day_time day_heading <<<"$(/usr/bin/python3 "$sky_py" when "$lat" "$lon" 5 setting)"
  read -r dusk_time dusk_heading <<<"$(/usr/bin/python3 "$sky_py" when "$lat" "$lon" -4 setting)"
  read -r night_time night_heading <<<"$(/usr/bin/python3 "$sky_py" night-time "$lat" "$lon")"
  run "$place-day" $region "$day_time" "$day_heading"
  /usr/bin/python3 "$sky_py" day "$log" "$out_dir/home/kestro/sky.bmp" ||
    fail "$place by day: the sky or the sun is not where it should be"
  day_dir=$out_dir
  if [ $region = 0 ]; then
    # The same day on the Glide surface: the sun's glare quads and its lens flare.
    software_script=$script
    script="$(dirname "$script")/HeadlessSkyGlide.script"
    run "$place-glide-day" $region "$day_time" "$day_heading"
    script=$software_script
    /usr/bin/python3 "$sky_py" glide-day "$log" "$out_dir/home/kestro/sky.bmp" \
      "$day_dir/home/kestro/sky.bmp" || fail "$place by day on Glide: no glare or flare at the sun"
  fi
  run "$place-dusk" $region "$dusk_time" "$dusk_heading"
  /usr/bin/python3 "$sky_py" dusk "$log" "$out_dir/home/kestro/sky.bmp" "$day_dir/home/kestro/sky.bmp" ||
    fail "$place at dusk: the zenith is not darker than by day"
  run "$place-night" $region "$night_time" "$night_heading"
  /usr/bin/python3 "$sky_py" night "$log" "$out_dir/home/kestro/sky.bmp" ||
    fail "$place at night: the sky, the stars or the moon are not where they should be"
  night_dir=$out_dir
  if [ $region = 0 ]; then
    # The night on the Glide surface: as dark as in software, and the moon's keyed quad.
    software_script=$script
    script="$(dirname "$script")/HeadlessSkyGlide.script"
    run "$place-glide-night" $region "$night_time" "$night_heading"
    script=$software_script
    /usr/bin/python3 "$sky_py" glide-night "$log" "$out_dir/home/kestro/sky.bmp" \
      "$night_dir/home/kestro/sky.bmp" ||
      fail "$place at night on Glide: the sky is not as dark as in software, or the moon is not where it should be"
  fi
done
echo "passed: the sky by day, at dusk and at night at San Francisco and Paris, and on Glide"
