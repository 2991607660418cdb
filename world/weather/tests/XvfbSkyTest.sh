#!/usr/bin/env bash
# The sky in the real window: under Xvfb with the SDL back-end, the start-up flight at San
# Francisco by day, at dusk and at night (the times the headless sky test uses), each
# screenshot of the window and then of the Glide surface over the screen: the sky above the
# horizon is blue by day, darker at dusk and near black at night.
#
# usage: XvfbSkyTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"
here=$(cd "$(dirname "$0")" && pwd)
sky_py="$here/HeadlessSky.py"

. "$here/../../../app/tests/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1

# The start-up flight's place, as the headless runs log it.
lat=37.7277
lon=-122.2035
read -r day_time day_heading <<<"$(/usr/bin/python3 "$sky_py" when "$lat" "$lon" 5)"
read -r dusk_time dusk_heading <<<"$(/usr/bin/python3 "$sky_py" when "$lat" "$lon" -4)"
read -r night_time night_heading <<<"$(/usr/bin/python3 "$sky_py" night-time "$lat" "$lon")"

shot() {
  local name=$1 time=$2 heading=$3
  local folder="$home/$name"
  mkdir -p "$folder/kestro/Flights/USA"
  /usr/bin/python3 "$sky_py" flight "$program_dir/Flights/USA/startup.flt" "$time" "$heading" \
    >"$folder/kestro/Flights/USA/startup.flt" || fail "no flight for $name"
  xvfb_user_folder=$folder xvfb_start_program "sky-$name"
  sleep 3
  import -window "$window" "$out_dir/sky-$name.png" || fail "$name: no screenshot"
  # The same sky on the Glide surface, which fills the screen.
  xdotool key alt+Return
  sleep 3
  import -window root "$out_dir/sky-glide-$name.png" || fail "$name: no Glide screenshot"
  kill "$kestro_pid" 2>/dev/null
  wait "$kestro_pid" 2>/dev/null
  kestro_pid=""
}

shot day "$day_time" "$day_heading"
shot dusk "$dusk_time" "$dusk_heading"
shot night "$night_time" "$night_heading"

/usr/bin/python3 - "$out_dir" <<'PY' || fail "the window's sky does not follow the time of day"
import sys
from PIL import Image, ImageStat
def sky(name, top, left, right):
    image = Image.open(f"{sys.argv[1]}/sky-{name}.png").convert("RGB")
    w, h = image.size
    # The top of the view, above any hill: under the caption and the menu in the window, at
    # the top of the screen on Glide (its left quarter, clear of the sun's flare by day).
    box = (w * left // 8, h * top // 100, w * right // 8, h * (top + 2) // 100)
    return ImageStat.Stat(image.crop(box)).mean
lum = lambda c: 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]
ok = True
for surface, prefix, *place in (("window", "", 9, 1, 7), ("Glide", "glide-", 2, 0, 2)):
    day, dusk, night = (sky(prefix + when, *place) for when in ("day", "dusk", "night"))
    print("%s sky colour: day %s dusk %s night %s" % ((surface,) + tuple(
        "(%.0f, %.0f, %.0f)" % tuple(c) for c in (day, dusk, night))))
    ok = ok and day[2] > day[0] + 30 and lum(dusk) < lum(day) - 10 and lum(night) < 40
sys.exit(0 if ok else 1)
PY
echo "passed: the window's sky by day, at dusk and at night; screenshots in $out_dir"
exit 0
