#!/usr/bin/env bash
# The real program on the headless back-end hears Oakland's ATIS and starts ATC from the
# radio keys: on the start-up flight at Oakland, whose COM1 audio is on from the flight, COM1
# is selected (Ctrl+1), its standby stepped from 124.00 to the ATIS on 128.50 (Ctrl+= four
# times, Ctrl+] twenty times) and flipped active (Ctrl+S). The broadcast is heard in the
# sound the program mixed, over the idling engine, and not before the tuning. Once it was
# heard the controller has put ground (121.75) into standby; flipping to it stops the
# broadcast, and after its first-contact wait ground gives the taxi instruction, which is
# heard too.
#
# usage: HeadlessAtisTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"
. "$(dirname "$0")/AtcScript.sh"

script="$out_dir/atis.script"
{
  tune_atis
  frames 84
  ctrl 0x53
  frames 270
  echo "end"
} >"$script"

export KESTRO_AUDIO_SINK="$out_dir/sound.wav"
run_headless
grep -q "Load Failed" "$log" && fail "a load failed: $(grep "Load Failed" "$log" | head -3)"
# The ATIS starts ATC, once, as a departure with Oakland's frequencies; tuned to ground, the
# controller's first instruction is the taxi (command 501).
expect_in_order "ATC: on, departure, take-off runway" "issues command 501, step 0"
grep -q "^ATC: on, .*, ground 121.75, tower 118.30$" "$log" ||
  fail "ATC does not hold Oakland's frequencies: $(grep "^ATC: on," "$log")"
[ "$(grep -c "^ATC: on," "$log")" = 1 ] || fail "ATC started more than once: $(grep "^ATC: on," "$log")"

# Seconds of the mix: 3..5 before the ATIS can start (tuned about 4.5 s in), 8..19 the ATIS,
# 21..40 ground's first-contact wait, from 45 on the taxi instruction.
/usr/bin/python3 - "$out_dir/sound.wav" <<'PY' || fail "the ATIS and ground are not heard as expected"
import math, sys, wave
w = wave.open(sys.argv[1])
assert w.getsampwidth() == 1, "the sink is 8-bit"
rate, channels = w.getframerate(), w.getnchannels()
data = w.readframes(w.getnframes())
step = rate * channels
rms = [math.sqrt(sum((b - 128) ** 2 for b in data[i * step:(i + 1) * step]) / step)
       for i in range(len(data) // step)]
print("rms per second:", " ".join(f"{r:.0f}" for r in rms))
assert len(rms) >= 60, f"only {len(rms)} s mixed"
# The start-up sound fades within the first seconds and the engine comes up to its idle
# (later in a slow build); the idling engine stays.
engine = min(rms[4:8])
loud = lambda lo, hi: sum(r > engine + 3 for r in rms[lo:hi])
assert loud(5, 8) == 0, "sound over the engine before the tuning"
# The ATIS's words have pauses between them, so some of its seconds are barely above the
# engine: most of them stand out.
assert sum(r > engine + 2 for r in rms[8:20]) >= 6, "the ATIS is not heard"
assert loud(21, 40) == 0, "something is heard while ground waits"
assert loud(44, len(rms)) >= 5, "ground's taxi instruction is not heard"
PY
echo "passed: $(grep "^ATC: on," "$log")"
