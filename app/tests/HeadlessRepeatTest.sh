#!/usr/bin/env bash
# The same scripted minute flown twice with the same seed (-R) gives the same flight byte for
# byte: every saved frame, the mixed sound and every file the program wrote in the user
# folder. A difference names the files that differ.
#
# usage: HeadlessRepeatTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
base_dir=$3
rm -rf "$base_dir"
kestro_args="-R20261227"
run_seconds=240

for run in first second; do
  out_dir="$base_dir/$run"
  mkdir -p "$out_dir/home"
  . "$(dirname "$0")/HeadlessRun.sh"
  export KESTRO_AUDIO_SINK="$out_dir/sound.wav"
  run_headless
  grep -qE "not found|Load Failed|cannot run|cannot read" "$log" &&
    fail "a load failed or a script step was refused: $(grep -E "not found|Load Failed|cannot" "$log" | head -3)"
done

first="$base_dir/first"
second="$base_dir/second"
for shot in start roll lift-off turn climb; do
  [ -s "$first/home/kestro/$shot.bmp" ] || fail "$shot.bmp was not saved"
done
[ -s "$first/sound.wav" ] || fail "no sound was mixed"
differ=$(cd "$first/home" && find . -type f | sort | while read -r f; do
  cmp -s "$f" "$second/home/$f" || echo "$f"
done)
[ -z "$differ" ] || fail "the two runs differ in:" $differ
cmp -s "$first/sound.wav" "$second/sound.wav" || fail "the two runs' sound differs"
[ "$(cd "$first/home" && find . -type f | sort)" = "$(cd "$second/home" && find . -type f | sort)" ] ||
  fail "the two runs wrote different files"
# The minute was flown: the aircraft left the runway between the first and the last frame.
cmp -s "$first/home/kestro/start.bmp" "$first/home/kestro/climb.bmp" && fail "nothing moved"
echo "passed: two runs with one seed are the same byte for byte; files in $base_dir"
