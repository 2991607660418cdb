#!/usr/bin/env bash
# The 172R's engine and attitude instruments on the headless back-end: from the start-up
# flight's runway the script opens the throttle, lowers the flaps to 10 and 20 degrees, banks
# and pitches, then pulls the mixture to cut-off. The saved frames are read back at the places
# the panel's geometry table gives: the tachometer needle rises with the throttle, the master
# switch shows its on frame, the flap indicator's pointer stands at each notch, the horizon is
# turned and shifted, the heading card turns, and the oil-pressure bar falls to its stop with
# the engine.
#
# usage: HeadlessInstrumentsTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

script="$out_dir/instruments.script"
ticks() { for _ in $(seq "$1"); do printf 'advance 55\nframes 1\n'; done; }
{
  echo "frames 5"
  echo "advance 500"
  echo "frames 5"
  echo "save idle.bmp"
  printf 'down 0x12\nkey P\nup 0x12\n'
  echo "key 0x08"
  ticks 60
  echo "save full.bmp"
  echo "key 0x6B"
  ticks 10
  echo "save flaps10.bmp"
  echo "key 0x6B"
  ticks 10
  echo "save flaps20.bmp"
  for _ in 1 2 3 4; do echo "key 0x25"; done
  for _ in 1 2 3 4 5 6; do echo "key 0x28"; done
  ticks 150
  echo "save bank.bmp"
  for _ in $(seq 32); do echo "key 0x6F"; done
  ticks 40
  echo "save cut.bmp"
  echo "end"
} >"$script"

run_seconds=240
run_headless
grep -qE "Load Failed|Panel image .* missing" "$log" &&
  fail "a panel image is missing: $(grep -E "Load Failed|Panel image" "$log" | head -3)"
line=$(grep "^Instruments: " "$log" | tail -1)
[ -n "$line" ] || fail "the instruments' last state is not in the log"
grep -q "RequestStop(2)" "$log" || fail "the mixture at cut-off did not stop the engine"
value() { echo "$line" | sed -n "s/.* $1=\(-\{0,1\}[0-9]*\).*/\1/p"; }
[ "$(value flaps)" = 2 ] || fail "the flaps are not at 20 degrees: $line"
[ "$(value oilp)" = 0 ] || fail "the stopped engine shows oil pressure: $line"
shots=()
for shot in idle full flaps10 flaps20 bank cut; do
  [ -s "$out_dir/home/kestro/$shot.bmp" ] || fail "$shot.bmp was not saved"
  shots+=("$out_dir/home/kestro/$shot.bmp")
done

/usr/bin/python3 - "${shots[@]}" <<'PY' || fail "the instruments do not show the flight: $line"
import math, sys
from PIL import Image

idle, full, flaps10, flaps20, bank, cut = (Image.open(p).convert("RGB") for p in sys.argv[1:7])
# Layout positions: the base line is the panel's y offset (0 at rest) plus 14.
B = 14
ATTITUDE, CARD, TACH = (221, B + 238), (221, B + 354), (539, B + 411)
FLAPS, MASTER, OIL_BAR = (462, B + 427), (86, B + 444), (4, B + 383)

def offset(image):
    w, h = image.size
    return (w - 640) // 2, h - 480 - (w - 640) // 2

def px(image, x, y):
    ox, oy = offset(image)
    return image.getpixel((ox + x, oy + y))

def differs(a, b):
    return sum(abs(a[i] - b[i]) for i in range(3)) > 60

def needle(image, cx, cy, r0, r1):
    face = px(image, cx + 4, cy + r1 + 2)
    best, best_angle = -1, None
    for angle in range(360):
        a = math.radians(angle)
        hits = sum(differs(px(image, cx + round(math.sin(a) * r), cy - round(math.cos(a) * r)), face)
                   for r in range(r0, r1))
        if hits > best:
            best, best_angle = hits, angle
    return best_angle

def fail(text):
    sys.exit(text)

# The tachometer's needle turns clockwise with the throttle open.
rest, open_ = needle(idle, *TACH, 10, 24), needle(full, *TACH, 10, 24)
if (open_ - rest) % 360 < 20 or (open_ - rest) % 360 > 180:
    fail("tachometer needle at %d idle and %d at full throttle" % (rest, open_))

# The master switch's on frame: its red paddle up, the lower half dark.
up, down = px(full, MASTER[0] + 3, MASTER[1] + 4), px(full, MASTER[0] + 3, MASTER[1] + 14)
if not (up[0] > up[1] + 60 and not down[0] > down[1] + 60):
    fail("the master switch does not show on: %s over %s" % (up, down))

# The flap indicator's pointer row: 5 + 9 x notch within its frame.
def pointer_row(image):
    base = px(image, FLAPS[0] + 30, FLAPS[1] + 2)
    rows = [sum(differs(px(image, FLAPS[0] + x, FLAPS[1] + y), px(image, FLAPS[0] + 1, FLAPS[1] + 20))
                for x in range(5, 13)) for y in range(1, 38)]
    return 1 + rows.index(max(rows))
for image, notch in ((flaps10, 1), (flaps20, 2)):
    if abs(pointer_row(image) - (5 + 9 * notch)) > 1:
        fail("flap pointer at row %d for notch %d" % (pointer_row(image), notch))

# The horizon: the first ground row down two columns either side of the centre.
def horizon(image, dx):
    sky = px(image, ATTITUDE[0], ATTITUDE[1] - 40)
    for y in range(ATTITUDE[1] - 44, ATTITUDE[1] + 44):
        p = px(image, ATTITUDE[0] + dx, y)
        if differs(p, sky) and p[2] < p[0]:
            return y
    return None
level = (horizon(idle, -28), horizon(idle, 28))
turned = (horizon(bank, -28), horizon(bank, 28))
if None in level or None in turned or abs(level[0] - level[1]) > 2:
    fail("no level horizon at rest: %s" % (level,))
if abs(turned[0] - turned[1]) < 8:
    fail("the horizon is not turned in the bank: %s" % (turned,))
if abs((turned[0] + turned[1]) / 2 - (level[0] + level[1]) / 2) < 2:
    fail("the horizon is not shifted by the pitch: %s against %s" % (turned, level))

# The heading card turned between the runway and the turn.
ox, oy = offset(idle)
box = (ox + CARD[0] - 30, oy + CARD[1] - 30, ox + CARD[0] + 30, oy + CARD[1] + 30)
if list(idle.crop(box).getdata()) == list(bank.crop(box).getdata()):
    fail("the heading card did not turn")

# The oil-pressure bar's pointer: well right at full throttle, at its stop after cut-off.
def bar(image):
    return next((p for p in range(0, 40)
                 if differs(px(image, OIL_BAR[0] + p, OIL_BAR[1] + 1), px(image, OIL_BAR[0] + 40, OIL_BAR[1] + 1))
                 and px(image, OIL_BAR[0] + p + 1, OIL_BAR[1] + 1) != px(image, OIL_BAR[0] + p, OIL_BAR[1] + 1)), None)
if bar(full) is None or bar(cut) is None or not bar(full) > bar(cut) + 10:
    fail("oil pressure pointer at %s running and %s stopped" % (bar(full), bar(cut)))
PY
echo "instruments: $line"
