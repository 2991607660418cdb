#!/usr/bin/env bash
# The main menu's own dialogs end to end in the real program on the headless back-end: the
# about box and the co-pilot's options open from their commands and close with OK; a ground
# lesson plays its clip to the end; the exit box's Yes ends the program with code 0 by
# itself, its No keeps it running.
#
# usage: MenusHarnessTest.sh <program folder> <script folder> <output folder>
set -u

program_dir=$1
scripts=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
log="$out_dir/stderr.txt"
fail() {
  echo "FAILED: $*"
  [ -f "$log" ] && tail -40 "$log"
  exit 1
}

run() {
  (cd "$out_dir" && env KESTRO_PLATFORM=headless KESTRO_DEBUG=1 \
    KESTRO_SCRIPT="$scripts/$1" XDG_DATA_HOME="$out_dir/home" \
    timeout -s KILL $((60 * ${KESTRO_TIME_SCALE:-1})) "$program_dir/kestro" >"$out_dir/stdout.txt" 2>"$log")
  local code=$?
  [ "$code" -eq 0 ] || fail "$1: kestro ended with $code"
  grep -q "cannot run" "$log" && fail "$1: a script step was refused"
  grep -qE "not in this build\) (About|CopilotAssitance|Exit)Dialog|RunGroundLessons" "$log" &&
    fail "$1: a dialog is not in this build"
  cp "$log" "$out_dir/${1%.script}.log"
}
saved() { [ -s "$out_dir/home/kestro/$1" ]; }

run About.script
grep -q "AboutDialog ended with 1" "$log" || fail "the about box did not end with OK"
saved about.bmp || fail "the about box was not saved as a picture"

run Copilot.script
grep -q "CopilotAssitanceDialog ended with 1" "$log" || fail "the co-pilot box did not end with OK"
saved copilot.bmp || fail "the co-pilot box was not saved as a picture"

run Lesson.script
grep -q "GroundLessonDialog: lesson 0, f99.avi playing" "$log" || fail "the first lesson did not play"
grep -q "GroundLessonDialog: the clip ended" "$log" || fail "the lesson's clip did not end by itself"
saved lesson-playing.bmp || fail "the playing lesson was not saved as a picture"

run ExitNo.script
grep -q "ExitDialog ended with 0" "$log" || fail "No did not answer the exit box"
saved after.bmp || fail "the program did not go on after No"
rm -f "$out_dir/home/kestro/after.bmp"

run ExitYes.script
grep -q "ExitDialog ended with 1" "$log" || fail "Yes did not answer the exit box"
saved exit.bmp || fail "the exit box was not saved as a picture"
saved after.bmp && fail "the program went on after Yes"
echo "passed: about, co-pilot, lesson and exit boxes from their commands; Yes ends the program"
