#!/usr/bin/env bash
# The training sequence on the headless back-end: frames saved while it plays show the clip
# over the main window (its numbered title card, then the aircraft over the fields), the mixed
# sound is the clips' own; after the last clip its window is gone, the simulation draws again
# and the sound system is back.
#
# usage: HeadlessTrainingTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

export KESTRO_AUDIO_SINK="$out_dir/sink.wav"
run_headless
grep -qE "AVI Load Failed|cannot run" "$log" &&
  fail "a clip did not open or a step was refused: $(grep -E "AVI Load Failed|cannot run" "$log" | head -3)"
# The sound system lets the device go to the clips once and takes it back once, after the last.
expect_in_order "Preload Rendering End" "SoundSystem::Shutdown()" "SoundSystem::Init()" \
  "World::Shutdown()"
[ "$(grep -c 'SoundSystem::Init()' "$log")" -eq 2 ] || fail "the sound system did not start exactly once after the clips"

shots="$out_dir/home/kestro"
for shot in before-video title-card first-clip after-video; do
  [ -s "$shots/$shot.bmp" ] || fail "$shot.bmp was not saved"
done
# The clip's window stands at the main window's client origin, 320 by 240: the title card is
# its dark paint blue with yellow digits; a second later the sky is above the fields. Before
# and after, the main window shows the simulation, which is not the title card.
/usr/bin/python3 - "$shots" <<'PY' || fail "the frames do not show the clip over the main window"
import sys
from PIL import Image
shots = sys.argv[1]
def image(name):
    return Image.open(f"{shots}/{name}.bmp").convert("RGB")
def title_card(img):
    # Left of the digits, inside the clip: the card's blue everywhere in a small block.
    pixels = [img.getpixel((x, y)) for x in range(20, 60, 4) for y in range(80, 120, 4)]
    return all(r < 30 and g < 40 and 60 < b < 110 for r, g, b in pixels)
def yellow_digits(img):
    return any(r > 100 and g > 80 and b < 60 for r, g, b in
               (img.getpixel((x, y)) for x in range(110, 220, 2) for y in range(100, 200, 2)))
card, clip, before, after = (image(n) for n in ("title-card", "first-clip", "before-video", "after-video"))
ok = title_card(card) and yellow_digits(card)
ok = ok and not title_card(clip) and not title_card(before) and not title_card(after)
# The clip over the main window: the main window's picture continues past its 320 pixels.
ok = ok and before.getpixel((480, 300)) == clip.getpixel((480, 300))
# After the last clip the main window's own picture is back where the clip stood (the view's
# content moves on with the simulation, so only its being neither the card nor the clip).
for point in ((40, 100), (100, 100)):
    ok = ok and after.getpixel(point) not in (card.getpixel(point), clip.getpixel(point))
sys.exit(0 if ok else 1)
PY
[ -s "$KESTRO_AUDIO_SINK" ] || fail "no sound was mixed"
# The sound of the run: each clip opens with its chime (880 Hz) and hums its engine (92 Hz, a
# climb 104 Hz) to its end; six clips, six seconds apart; after the last the clips are silent.
/usr/bin/python3 - "$KESTRO_AUDIO_SINK" <<'PY' || fail "the mixed sound is not the six clips' sound"
import math, sys, wave
w = wave.open(sys.argv[1])
rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
data = w.readframes(w.getnframes())
step = channels * width
first = [data[i + width - 1] ^ 0x80 if width == 2 else data[i] for i in range(0, len(data), step)]
samples = [(v if v < 128 else v - 256) if width == 2 else v - 128 for v in first]
def tone(start, freq, seconds=0.5):
    s = samples[int(start * rate):int((start + seconds) * rate)]
    k, p, q = 2 * math.cos(2 * math.pi * freq / rate), 0.0, 0.0
    for x in s:
        p, q = x + k * p - q, p
    return (p * p + q * q - k * p * q) ** 0.5 / max(1, len(s))
windows = [i * 0.25 for i in range(int(len(samples) / rate * 4) - 2)]
chimes = []
for t in windows:
    if tone(t, 880) > 6 * max(1.0, tone(t, 440)) and (not chimes or t - chimes[-1] > 3):
        chimes.append(t)
ok = len(chimes) == 6 and all(5.5 < b - a < 7 for a, b in zip(chimes, chimes[1:]))
for c in chimes:
    ok = ok and max(tone(c + 2, 92), tone(c + 2, 104)) > 5
end = chimes[-1] + 6.5 if chimes else 0
ok = ok and all(max(tone(t, 92), tone(t, 104), tone(t, 880)) < 1 for t in windows if t > end)
sys.exit(0 if ok else 1)
PY
echo "passed: the training sequence over the main window; frames in $out_dir"
