#!/usr/bin/env bash
# The real program on the headless back-end: it starts, shows the loading screen, reaches its
# first flight from Flights\USA\startup.flt, runs frames, reloads that flight on the restart
# command, writes a screenshot under the first free number, follows the time of day and the
# gamma keys with its palette, goes full screen and back, and ends with exit code 0 without
# a failed load. The frames it saves show the cockpit view: sky over the terrain above the
# panel.
#
# usage: HeadlessFlightTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

# A screenshot taken before: the program's next one is shot2.bmp.
mkdir -p "$out_dir/home/kestro"
printf 'taken' >"$out_dir/home/kestro/shot1.bmp"
run_headless
expect_in_order "World::SetLoading(1)" "World::Init()" \
  "FlightFile::LoadStartup(Flights\\USA\\startup.flt)" "World::SetLoading(0)" \
  "Preload Rendering End" "RestartCurrentFlight()" \
  "FlightFile::LoadByName(Flights\\USA\\startup.flt, 1)" "World::Shutdown()"
grep -qE "not found|Load Failed|cannot run|cannot read|belongs to the other region" "$log" &&
  fail "a load failed or a script step was refused: $(grep -E "not found|Load Failed|cannot" "$log" | head -3)"

# The script's frames land in the user folder, as every file the program writes.
home_dir="$out_dir/home/kestro"
for shot in first-frames after-restart day dawn dusk night night-brighter full-screen \
            windowed-again; do
  [ -s "$home_dir/$shot.bmp" ] || fail "$shot.bmp was not saved"
done
for shot in first-frames after-restart; do
  shot_file="$home_dir/$shot.bmp"
  # Sky in the upper part of the view, terrain lower down in it, the panel below.
  /usr/bin/python3 - "$shot_file" <<'PY' || fail "$shot.bmp does not show sky over terrain over the panel"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
def row(y):
    return [image.getpixel((x, y)) for x in range(8, width - 8, 8)]
def sky(p):
    r, g, b = p
    return b > r + 40 and b > 120
ground = [p for y in range(150, 205, 5) for p in row(y) if not sky(p)]
panel = len({image.getpixel((x, y)) for x in range(0, width, 4)
             for y in range(height * 2 // 3, height, 4)}) > 8
sys.exit(0 if all(sky(p) for p in row(60)) and len(ground) > 40 and panel else 1)
PY
done
# The palette follows the time of day: noon is the brightest, night the darkest, dawn and
# dusk between and unlike each other; the gamma keys brighten the night.
/usr/bin/python3 - "$home_dir" <<'PY' || fail "the frames do not follow the time of day and the gamma"
import sys
from PIL import Image, ImageStat
def mean(name):
    # The view above the panel: the panel keeps its own colours under the gamma.
    image = Image.open(f"{sys.argv[1]}/{name}.bmp").convert("L")
    width, height = image.size
    return ImageStat.Stat(image.crop((0, height // 8, width, height * 2 // 5))).mean[0]
day, dawn, dusk, night = (mean(n) for n in ("day", "dawn", "dusk", "night"))
brighter = mean("night-brighter")
print(f"mean brightness: day {day:.1f} dawn {dawn:.1f} dusk {dusk:.1f} night {night:.1f} "
      f"night at gamma 40 {brighter:.1f}")
ok = day > dusk > night and day > dawn > night and abs(dawn - dusk) > 1 and brighter > night + 1
sys.exit(0 if ok else 1)
PY
# Full screen shows the 640 by 480 picture alone; windowed, the desktop with the window.
size() { /usr/bin/python3 -c "import sys; from PIL import Image; print('%dx%d' % Image.open(sys.argv[1]).size)" "$1"; }
[ "$(size "$home_dir/full-screen.bmp")" = 640x480 ] || fail "full screen is $(size "$home_dir/full-screen.bmp")"
[ "$(size "$home_dir/windowed-again.bmp")" = "$(size "$home_dir/day.bmp")" ] ||
  fail "back from full screen the desktop is $(size "$home_dir/windowed-again.bmp")"
grep -q '^GammaLevel=40' "$home_dir/kestro.ini" || fail "the gamma level was not kept"
grep -q '^ScreenMode=1' "$home_dir/kestro.ini" || fail "the screen mode was not saved"
[ "$(cat "$out_dir/home/kestro/shot1.bmp")" = taken ] || fail "shot1.bmp was written over"
/usr/bin/python3 -c "import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1]).size != (640, 480))" \
  "$out_dir/home/kestro/shot2.bmp" 2>/dev/null || fail "the screenshot is not a 640 by 480 shot2.bmp"
echo "passed: start-up, first flight, frames, restart; frames in $out_dir"
