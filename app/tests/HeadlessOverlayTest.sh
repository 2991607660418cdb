#!/usr/bin/env bash
# The real program on the headless back-end in the Glide mode: the mouse resting at the top
# of the picture opens the overlay's menu bar (built from the main window's menu after
# WM_INITMENU), a click opens a drop-down over the frozen picture (the one on show, ground and
# panel), and a click on its Pause item pauses the flight.
#
# usage: HeadlessOverlayTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro"
. "$(dirname "$0")/HeadlessRun.sh"

run_headless
grep -q "MainMenu::UpdateStates" "$log" || fail "the menu bar never opened"
home_dir="$out_dir/home/kestro"
pixel() {
  /usr/bin/python3 -c "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); print('%d,%d,%d' % im.getpixel((int(sys.argv[2]), int(sys.argv[3]))))" "$home_dir/$1" "$2" "$3"
}
# Both buffers of the board hold the whole panel: every gauge drawn over its dial, none as a
# black square (the needles' clear pixels drawn opaque, or a buffer the gauges never drew in).
/usr/bin/python3 - "$home_dir/glide.bmp" "$home_dir/glide2.bmp" <<'PY' || fail "black squares on the panel"
import sys
from PIL import Image
for path in sys.argv[1:]:
    panel = Image.open(path).convert("RGB").crop((0, 180, 640, 480)).getdata()
    black = sum(1 for p in panel if p == (0, 0, 0))
    assert black * 100 < len(panel), f"{path}: {black} black panel pixels"
PY
menu_grey=$(pixel menu.bmp 320 4)
[ "$(pixel glide.bmp 320 4)" != "$menu_grey" ] || fail "the picture already had the bar's colour"
[ "$menu_grey" = "$(pixel world.bmp 320 4)" ] || fail "the bar is not the same over the drop-down"
[ "$(pixel world.bmp 200 100)" = "$menu_grey" ] || fail "the World drop-down did not open"
[ "$(pixel menu.bmp 200 100)" != "$menu_grey" ] || fail "a drop-down was open before the click"
# The picture under the drop-down is the one on show when the bar opened: the ground in the
# view, and the panel's right half as the screen showed it (but for needles that moved since).
/usr/bin/python3 - "$home_dir/glide.bmp" "$home_dir/world.bmp" <<'PY' || fail "the frozen picture is not the one on show"
import sys
from PIL import Image, ImageChops
shown, frozen = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
# The ground: textured green, or the plain grey of squares whose tiles are still coming; not
# the sky's blue and not black.
r, g, b = frozen.getpixel((450, 120))
assert not (b > r + 40 and b > 120) and r + g + b > 60, f"no ground in the frozen view: {(r, g, b)}"
box = (400, 200, 640, 470)
diff = ImageChops.difference(shown.crop(box), frozen.crop(box)).convert("L")
changed = sum(1 for v in diff.getdata() if v > 24)
assert changed * 100 < len(diff.getdata()) * 3, f"{changed} panel pixels differ"
PY
grep -q "World::SetPaused(1)" "$log" || fail "the Pause item's command did not run"
# The Pause item paused the flight: "PAUSED" in red on the status line above the panel, in one
# of the frames saved while it blinks.
/usr/bin/python3 - "$home_dir" <<'PY' || fail "PAUSED never showed after the Pause item"
import sys
from PIL import Image
def red(n):
    im = Image.open(f"{sys.argv[1]}/paused{n}.bmp").convert("RGB")
    return sum(1 for y in range(40, 260) for x in range(200)
               if im.getpixel((x, y))[0] > 230 and max(im.getpixel((x, y))[1:]) < 30)
assert max(red(n) for n in (1, 2, 3)) > 40
PY
echo "passed: the overlay's menu bar in $out_dir"
