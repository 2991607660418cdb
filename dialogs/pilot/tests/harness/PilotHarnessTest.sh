#!/usr/bin/env bash
# The pilot records in the real program on the headless back-end:
# 1. a first run with an empty pilot folder shows the pilot selection; a typed name makes the
#    pilot and the flight starts;
# 2. the logbook opens from the menu, a scripted entry is added and OK writes it; the next
#    run lists it and OK leaves the file as it was;
# 3. a damaged pilot file placed before start gives the message, its copy lies beside it,
#    and the pilot flies on with an empty logbook.
#
# usage: PilotHarnessTest.sh <program folder> <script folder> <output folder>
set -u

program_dir=$1
scripts=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
pilots="$out_dir/home/kestro/PILOT"
log="$out_dir/stderr.txt"
fail() {
  echo "FAILED: $*"
  [ -f "$log" ] && tail -40 "$log"
  exit 1
}

# Runs the program with a script; the harness's own pilot is not named, so the program
# decides as a user's would.
run() {
  (cd "$out_dir" && env -u KESTRO_PILOT KESTRO_PLATFORM=headless KESTRO_DEBUG=1 \
    KESTRO_SCRIPT="$scripts/$1" XDG_DATA_HOME="$out_dir/home" \
    timeout -s KILL $((60 * ${KESTRO_TIME_SCALE:-1})) "$program_dir/kestro" >"$out_dir/stdout.txt" 2>"$log")
  local code=$?
  [ "$code" -eq 0 ] || fail "$1: kestro ended with $code"
  grep -q "cannot run" "$log" && fail "$1: a script step was refused"
  grep -q "World::Init()" "$log" || fail "$1: the flight did not start"
  cp "$log" "$out_dir/${1%.script}.log"
}

# The count of a pilot file and the size it should have for it.
count_of() { od -An -t d2 -j 104 -N 2 "$1" | tr -d ' '; }
size_of() { stat -c %s "$1"; }

# 1. First run.
run FirstRun.script
[ "$(od -An -c "$pilots/CURRENT" | tr -d ' ')" = 'ada\0' ] || fail "CURRENT does not name ada"
[ "$(size_of "$pilots/ada.PLT")" -eq 106 ] || fail "ada.PLT is not a new pilot file"
[ -s "$out_dir/home/kestro/select-pilot.bmp" ] || fail "the selection was not shown"

# 2. The logbook: one entry added and written, listed by the next run.
run AddEntry.script
[ "$(count_of "$pilots/ada.PLT")" = 1 ] || fail "the added entry was not written"
[ "$(size_of "$pilots/ada.PLT")" -eq $((106 + 536)) ] || fail "ada.PLT is not one entry long"
[ "$(dd if="$pilots/ada.PLT" bs=1 skip=118 count=4 2>/dev/null)" = ksfo ] ||
  fail "the entry's from text is not ksfo"
cp "$pilots/ada.PLT" "$out_dir/after-add.PLT"
run ListEntry.script
cmp -s "$pilots/ada.PLT" "$out_dir/after-add.PLT" || fail "the next run's OK changed the logbook"

# 3. A damaged pilot file.
printf 'not a pilot file' >"$pilots/ada.PLT"
run Damaged.script
copies=("$pilots"/ada.PLT.damaged-*)
[ -f "${copies[0]}" ] || fail "no copy of the damaged file"
[ "$(cat "${copies[0]}")" = "not a pilot file" ] || fail "the copy does not hold the damaged file"
[ "$(size_of "$pilots/ada.PLT")" -eq 106 ] || fail "the pilot did not start a new logbook"
grep -q "Damaged pilot file kept as" "$log" || fail "the damage was not reported"
/usr/bin/python3 - "$out_dir/home/kestro/damaged-message.bmp" "$out_dir/home/kestro/after-damage.bmp" <<'PY' ||
import sys
from PIL import Image
shown, after = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
# The message box covers the middle of the window; once answered, the view is back.
sys.exit(0 if shown.getpixel((320, 250)) != after.getpixel((320, 250)) else 1)
PY
  fail "the damaged-file message was not on the screen"
echo "passed: first run, logbook entry, damaged pilot file; frames in $out_dir/home/kestro"
