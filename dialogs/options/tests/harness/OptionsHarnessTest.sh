#!/usr/bin/env bash
# An option dialog end to end in the real program on the headless back-end: the brightness
# dialog opened by its menu command, its trackbar moved with the keyboard and OK pressed
# leaves the new level in kestro.ini; moved and cancelled, it leaves the level as it was.
#
# usage: OptionsHarnessTest.sh <program folder> <script folder> <output folder>
set -u

program_dir=$1
scripts=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
ini="$out_dir/home/kestro/kestro.ini"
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
  grep -q "not in this build) BrightnessDialog" "$log" && fail "$1: the dialog is not in this build"
  cp "$log" "$out_dir/${1%.script}.log"
}

level() { sed -n 's/^GammaLevel=//p' "$ini" | tr -d '\r' | head -1; }

# A first run from the default level writes it; a second goes five steps up from there.
run BrightnessCancel.script
[ -z "$(level)" ] || fail "Cancel wrote a GammaLevel"
run Brightness.script
before=$(level)
[ -n "$before" ] || fail "no GammaLevel in kestro.ini after OK"
run Brightness.script
after=$(level)
[ "$after" -eq $((before + 5)) ] || fail "GammaLevel went from $before to $after, not 5 up"
run BrightnessCancel.script
[ "$(level)" = "$after" ] || fail "Cancel changed GammaLevel from $after to $(level)"
[ -s "$out_dir/home/kestro/brightness.bmp" ] || fail "the dialog was not saved as a picture"
echo "passed: brightness set through its dialog from the menu, $before to $after"
