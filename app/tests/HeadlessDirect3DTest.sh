#!/usr/bin/env bash
# The real program on the headless back-end switched to the Direct3D display and back: the
# full-screen frames show on the host while code 3 is up, show the same scene as the window
# at the same moment, and the window's picture is the same before and after. With the device reporting only a monochrome emulation device the
# switch is refused and the window stays.
#
# usage: HeadlessDirect3DTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

run_headless
grep -q "display 3 was refused" "$log" && fail "the Direct3D display was refused"
grep -qE "cannot run|Load Failed" "$log" && fail "a script step or a load failed"
shots="$out_dir/home/kestro"
for shot in windowed direct3d windowed-again; do
  [ -s "$shots/$shot.bmp" ] || fail "$shot.bmp was not saved"
done
/usr/bin/python3 - "$shots/windowed.bmp" "$shots/direct3d.bmp" "$shots/windowed-again.bmp" <<'PY' ||
import sys
from PIL import Image, ImageChops
before, d3d, after = (Image.open(p).convert("RGB") for p in sys.argv[1:4])
# The window's picture is kept through the switch, pixel for pixel but for a few.
diff = ImageChops.difference(before, after).convert("L").point(lambda v: 255 if v > 24 else 0)
changed = sum(1 for v in diff.getdata() if v)
if changed > before.size[0] * before.size[1] // 100:
    print("the window's picture changed in %d pixels" % changed)
    sys.exit(1)
# The full-screen frame is the device's 640 by 480 output scaled over the host: not the
# desktop with the window on it.
if ImageChops.difference(before, d3d).getbbox() is None:
    print("the Direct3D frame is the windowed desktop")
    sys.exit(1)
# Saved at the same moment, the two show the same scene: the window's client area (inside a
# 3-pixel frame, under the title and the menu bar) against the device's frame, in the cockpit
# view and in the panel (the few rows of the edge between them are left out).
width, height = before.size
client = before.crop(((width - 640) // 2, height - 3 - 480, (width - 640) // 2 + 640, height - 3))
for name, box, limit, part in (("view", (0, 0, 640, 160), 12, 0.03),
                               ("panel", (0, 180, 640, 480), 12, 0.08)):
    values = list(ImageChops.difference(client.crop(box), d3d.crop(box)).convert("L").getdata())
    mean = sum(values) / len(values)
    share = sum(1 for v in values if v > 24) / len(values)
    print("%s: mean difference %.2f, %.1f%% of the pixels differ" % (name, mean, 100 * share))
    if mean > limit or share > part:
        print("the Direct3D frame's %s is not the window's" % name)
        sys.exit(1)
PY
  fail "the frames do not show the switch"

# Only a monochrome emulation device: code 3 fails and the window stays.
out_dir="$out_dir/mono"
mkdir -p "$out_dir/home"
KESTRO_D3D=mono run_headless
grep -q "display 3 was refused" "$log" || fail "the monochrome device was not refused"
grep -q "Direct3D: no usable device" "$log" || fail "the refusal was not logged"
[ -s "$out_dir/home/kestro/windowed-again.bmp" ] || fail "the window did not stay"
echo "passed: Direct3D display and back, and the refusal without a usable device"
