#!/usr/bin/env bash
# The clouds in the real window: under Xvfb with the SDL back-end, the default three-layer
# flight paused under its scattered layer by day, at dusk and at night, in its body and over
# it by day, in the window (the software surface). The screenshots: the underside overhead is grey by day and darker at dusk and at night, the
# view in the cloud's body is one light colour, and over the layer its white top lies where the
# ground would be.
#
# usage: XvfbCloudTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"
here=$(cd "$(dirname "$0")" && pwd)
sky_py="$here/HeadlessSky.py"
cloud_py="$here/HeadlessCloud.py"

. "$here/../../../app/tests/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1

# The start-up flight's place, as the headless runs log it.
lat=37.7277
lon=-122.2035
noon=$(/usr/bin/python3 "$sky_py" noon 0)
read -r dusk _ <<<"$(/usr/bin/python3 "$sky_py" when "$lat" "$lon" -4)"
read -r night _ <<<"$(/usr/bin/python3 "$sky_py" night-time "$lat" "$lon")"

# shot <name> <utc second> <altitude metres>
shot() {
  export XDG_DATA_HOME="$home/$1"
  mkdir -p "$XDG_DATA_HOME/kestro/Flights/USA"
  /usr/bin/python3 "$cloud_py" climb "$program_dir/Flights/USA/Clouds.flt" "$2" "$3" \
    >"$XDG_DATA_HOME/kestro/Flights/USA/startup.flt" || fail "no flight for $1"
  xvfb_window_shot "clouds-$1"
}

shot day "$noon" 300
shot dusk "$dusk" 300
shot night "$night" 300
shot inside "$noon" 850
shot above "$noon" 1400

/usr/bin/python3 - "$out_dir" <<'PY' || fail "the window's clouds do not look as they should"
import sys
from PIL import Image, ImageStat


def view(name):
    """The 3D view of a screenshot: below the window's caption and menu, above the panel, left
    of the compass."""
    image = Image.open(f"{sys.argv[1]}/clouds-{name}.png").convert("RGB")
    w, h = image.size
    return image.crop((0, int(h * 0.09), int(w * 0.8), int(h * 0.38)))


def band(image, top, bottom):
    w, h = image.size
    return ImageStat.Stat(image.crop((0, int(h * top), w, int(h * bottom)))).mean


def show(c):
    return "(%.0f, %.0f, %.0f)" % tuple(c)


lum = lambda c: sum(c) / 3
day, dusk, night = (band(view(n), 0.0, 0.3) for n in ("day", "dusk", "night"))
inside = ImageStat.Stat(view("inside"))
low = band(view("above"), 0.75, 0.95)
print(f"underside by day {show(day)}, at dusk {show(dusk)}, at night {show(night)}; inside "
      f"{show(inside.mean)} spread {show(inside.stddev)}; the layer's top {show(low)}")
ok = (max(day) - min(day) <= 24 and lum(day) >= 120 and lum(dusk) < lum(day) - 3
      and lum(night) < lum(dusk) - 10 and lum(inside.mean) >= 150 and max(inside.stddev) < 12
      and lum(low) >= 120 and max(low) - min(low) <= 40)
sys.exit(0 if ok else 1)
PY
echo "passed: the window's clouds by day, at dusk, at night, inside and over the layer;" \
  "screenshots in $out_dir"
exit 0
