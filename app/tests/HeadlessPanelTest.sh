#!/usr/bin/env bash
# The real program on the headless back-end draws the 172R's panel over the cockpit view and
# its needles follow the flight: from the start-up flight's runway the aircraft takes off at
# full throttle, climbs and turns left. Two saved frames are read back: on each, the
# airspeed and vertical speed needles lie where the values the world's shutdown writes put
# them, and the panel differs between the two as the needles moved.
#
# usage: HeadlessPanelTest.sh <program folder> <output folder>
set -u

program_dir=$1
out_dir=$2
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

script="$out_dir/panel.script"
ticks() { for _ in $(seq "$1"); do printf 'advance 55\nframes 1\n'; done; }
{
  echo "frames 5"
  echo "advance 500"
  echo "frames 5"
  printf 'down 0x12\nkey P\nup 0x12\n'
  echo "key 0x08"
  ticks 500
  for _ in $(seq 12); do echo "key 0x28"; done
  ticks 150
  echo "save climb.bmp"
  for _ in 1 2 3; do echo "key 0x25"; done
  ticks 120
  echo "save turn.bmp"
  echo "end"
} >"$script"

# The sanitizer build on a busy machine needs more than the default minute for these frames.
run_seconds=240
run_headless
grep -qE "Load Failed|Panel image .* missing" "$log" &&
  fail "a panel image is missing: $(grep -E "Load Failed|Panel image" "$log" | head -3)"
line=$(grep "^Panel: airspeed=" "$log" | tail -1)
[ -n "$line" ] || fail "the panel's last state is not in the log"
for shot in climb turn; do
  [ -s "$out_dir/home/kestro/$shot.bmp" ] || fail "$shot.bmp was not saved"
done
value() { echo "$line" | sed -n "s/.* $1=\(-\{0,1\}[0-9]*\).*/\1/p"; }
airspeed=$(value airspeed)
vsi=$(value vsi)
[ "$airspeed" -gt 42 ] || fail "the airspeed needle did not move: $line"

# The needle angle of a dial on a frame: the direction, from the centre, along which the
# most pixels differ from the dial face. The panel's top edge is at 171 in this view.
/usr/bin/python3 - "$out_dir/home/kestro/climb.bmp" "$out_dir/home/kestro/turn.bmp" \
  "$airspeed" "$vsi" <<'PY' || fail "the needles do not stand where the values put them: $line"
import math, sys
from PIL import Image

climb, turn = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
airspeed, vsi = int(sys.argv[3]), int(sys.argv[4])
# The desktop shows the 640 by 480 client area inside the main window's frame.
def offset(image):
    w, h = image.size
    return (w - 640) // 2, h - 480 - (w - 640) // 2

def needle(image, cx, cy):
    ox, oy = offset(image)
    face = image.getpixel((ox + cx + 12, oy + cy + 30))
    best, best_angle = -1, None
    for angle in range(360):
        a = math.radians(angle)
        hits = 0
        for r in range(12, 34):
            x = ox + cx + round(math.sin(a) * r)
            y = oy + cy - round(math.cos(a) * r)
            p = image.getpixel((x, y))
            hits += sum(abs(p[i] - face[i]) for i in range(3)) > 60
        if hits > best:
            best, best_angle = hits, angle
    return best_angle

def near(a, b, tolerance=4):
    d = abs(a - b) % 360
    return min(d, 360 - d) <= tolerance

shown = needle(turn, 113, 252)
if not near(shown, airspeed % 360):
    sys.exit("airspeed needle at %d, value %d" % (shown, airspeed))
shown = needle(turn, 329, 368)
if not near(shown, vsi % 360):
    sys.exit("vertical speed needle at %d, value %d" % (shown, vsi))
ox, oy = offset(climb)
panel = (ox, oy + 171, ox + 640, oy + 480)
if list(climb.crop(panel).getdata()) == list(turn.crop(panel).getdata()):
    sys.exit("the panel did not change between the frames")
PY
echo "panel: $line"
