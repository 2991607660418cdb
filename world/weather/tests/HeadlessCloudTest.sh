#!/usr/bin/env bash
# The real program on the headless back-end under an overcast layer 1000 to 2000 ft, by day:
# from the runway the top of the view is the layer's grey underside, and from 3000 m the
# lower part of the view is the layer's white top where the ground would show.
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
noon=$(/usr/bin/python3 "$here/HeadlessSky.py" noon 0)

# run <name> <altitude metres>
run() {
  out_dir="$base_dir/$1"
  mkdir -p "$out_dir/home/kestro/Flights/USA"
  /usr/bin/python3 "$cloud_py" flight "$program_dir/Flights/USA/startup.flt" "$noon" "$2" \
    >"$out_dir/home/kestro/Flights/USA/startup.flt" || fail "no flight for $1"
  run_headless
  grep -q "Load Failed" "$log" && fail "$1: a load failed: $(grep "Load Failed" "$log" | head -3)"
  [ -s "$out_dir/home/kestro/sky.bmp" ] || fail "$1: sky.bmp was not saved"
}

run below 0
/usr/bin/python3 "$cloud_py" below "$out_dir/home/kestro/sky.bmp" ||
  fail "from below: the layer's underside is not overhead"
run above 3000
/usr/bin/python3 "$cloud_py" above "$out_dir/home/kestro/sky.bmp" ||
  fail "from above: the layer's top is not below the view"
echo "passed: the cloud layer from below and from above"
