#!/usr/bin/env bash
# The start-up flight on its runway at night on the Glide board: with the landing light on
# the view ahead holds a lit patch on the runway that the frames before and after, with the
# light off, do not show.
#
# usage: HeadlessSpotLightTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/../../../app/tests/HeadlessRun.sh"

run_headless
home_dir="$out_dir/home/kestro"
for f in light-off light-on light-off-again; do
  [ -s "$home_dir/$f.bmp" ] || fail "$f.bmp was not saved"
done
/usr/bin/python3 - "$home_dir" <<'PY' || fail "the landing light's spot is not on the runway ahead"
import sys
from PIL import Image
folder = sys.argv[1]
def view(name):
    image = Image.open(f"{folder}/{name}.bmp").convert("L")
    # The ground ahead, above the panel and below the horizon.
    return [image.getpixel((x, y)) for x in range(100, 540, 2) for y in range(112, 166, 2)]
off, on, again = view("light-off"), view("light-on"), view("light-off-again")
lit = sum(1 for a, b in zip(off, on) if b > a + 8)
mean = lambda v: sum(v) / len(v)
print(f"mean off {mean(off):.1f} on {mean(on):.1f} again {mean(again):.1f}, lit {lit}")
sys.exit(0 if lit > 500 and mean(on) > mean(off) + 4 and abs(mean(again) - mean(off)) < 1 else 1)
PY
echo "passed: the landing light lights the runway ahead at night"
