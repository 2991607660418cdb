#!/usr/bin/env bash
# The real program on the headless back-end flies from the keyboard: on the start-up flight's
# runway the parking brake comes off (Alt+P), the throttle goes to full (Back), the flaps two
# notches down (Numpad+), the elevator up (Down), the ailerons left (Left) and the rudder
# right (.), and about twenty simulated seconds later the aircraft rolls with its engine
# running, heard in the sound the program mixed; the starter key pressed with the engine
# running leaves the key on both magnetos. The world's shutdown writes the aircraft's
# controls and motion as one line.
#
# usage: HeadlessControlsTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
fail() {
  echo "FAILED: $*"
  [ -f "$out_dir/stderr.txt" ] && tail -40 "$out_dir/stderr.txt"
  exit 1
}

script="$out_dir/controls.script"
{
  # The clock is the script's from the start, so the sound mixed is the same however long
  # a loaded machine takes to start the program.
  echo "clock scripted"
  echo "frames 5"
  echo "advance 500"
  echo "frames 5"
  printf 'down 0x12\nkey P\nup 0x12\n'
  # The starter with the engine already running leaves the key where it stands.
  echo "key S"
  echo "key 0x08"
  for _ in 1 2; do echo "key 0x6B"; done
  for _ in $(seq 10); do echo "key 0x28"; done
  for _ in 1 2 3; do echo "key 0x25"; done
  for _ in 1 2; do echo "key 0xBE"; done
  # The clock moves a tick at a time: a frame runs at most three ticks and drops the rest.
  for _ in $(seq 400); do
    echo "advance 55"
    echo "frames 1"
  done
  echo "end"
} >"$script"

cd "$out_dir" || exit 1
KESTRO_PLATFORM=headless KESTRO_DEBUG=1 KESTRO_SCRIPT="$script" XDG_DATA_HOME="$out_dir/home" \
  KESTRO_AUDIO_SINK="$out_dir/sound.wav" \
  timeout -s KILL $((180 * ${KESTRO_TIME_SCALE:-1})) "$program_dir/kestro" >"$out_dir/stdout.txt" 2>"$out_dir/stderr.txt"
code=$?
[ "$code" -eq 0 ] || fail "kestro ended with $code"
log="$out_dir/stderr.txt"
grep -qE "Load Failed|did not load" "$log" && fail "a load failed: $(grep -E "Load Failed|did not load" "$log" | head -3)"
grep -q "Aircraft::Load(5)" "$log" || fail "the 172R was not loaded"
line=$(grep "^Aircraft: elevator=" "$log" | tail -1)
[ -n "$line" ] || fail "the aircraft's last state is not in the log"
value() { echo "$line" | sed -n "s/.* $1=\(-\{0,1\}[0-9]*\).*/\1/p"; }
# Ten pulls of 73; three aileron steps of 256 to the left, which the rudder's auto-
# coordination follows, and two rudder steps of 512 to the right.
[ "$(value elevator)" = 730 ] || fail "elevator: $line"
[ "$(value aileron)" = -768 ] || fail "aileron: $line"
[ "$(value rudder)" = 256 ] || fail "rudder: $line"
[ "$(value flaps)" = 2 ] || fail "flaps: $line"
[ "$(value throttle)" = 127 ] || fail "throttle lever: $line"
[ "$(value fmThrot)" -gt 30000 ] || fail "the flight model's throttle: $line"
[ "$(value parkbrake)" = 0 ] || fail "parking brake: $line"
[ "$(value rpm)" -gt 2000 ] || fail "the engine does not answer: $line"
[ "$(value ias)" -gt 30 ] || fail "the aircraft does not roll: $line"
switches=$(grep "^Panel switches:" "$log" | tail -1)
echo "$switches" | grep -q " ignition=3 " || fail "the running engine's key is not on both magnetos: $switches"
hobbs=$(grep -a "^Cessna 172R Skyhawk=" "$out_dir/home/kestro/kestro.ini" | head -1)
[ -n "$hobbs" ] || fail "the Hobbs meter was not saved"
# The running engine is heard for the whole run: every second the program mixed carries sound.
/usr/bin/python3 - "$out_dir/sound.wav" <<'PY' || fail "the engine is not heard in the mixed sound"
import math, sys, wave
w = wave.open(sys.argv[1])
assert w.getsampwidth() == 1, "the sink is 8-bit"
rate, channels = w.getframerate(), w.getnchannels()
data = w.readframes(w.getnframes())
step = rate * channels
seconds = len(data) // step
assert seconds >= 18, f"only {seconds} s mixed"
for i in range(seconds):
    block = data[i * step:(i + 1) * step]
    rms = math.sqrt(sum((b - 128) ** 2 for b in block) / len(block))
    assert rms > 4.0, f"second {i} is silent (rms {rms:.1f})"
PY
echo "passed: $line; $hobbs"
