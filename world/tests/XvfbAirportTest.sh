#!/usr/bin/env bash
# The start-up runway in the real window: under Xvfb with the SDL back-end, the San Francisco
# Bay Area's start-up flight on its runway by day and at night, each a screenshot of the
# window and then of the Glide surface over the screen: by day the asphalt and the white paint
# ahead under a blue sky, at night the edge lights on both sides under a dark one, and from
# above the threshold the number painted there as figures.
#
# usage: XvfbAirportTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"
here=$(cd "$(dirname "$0")" && pwd)
sky_py="$here/../weather/tests/HeadlessSky.py"
runway_views="$here/RunwayViews.py"

. "$here/../../app/tests/XvfbSession.sh"
xvfb_session

cd "$program_dir" || exit 1

# The start-up flight's place and its runway's heading.
lat=37.7277
lon=-122.2035
heading=$(tr -d '\r' <"$program_dir/Flights/USA/startup.flt" |
  awk -F= '$1 == "fmHead" { printf "%.3f", $2 * 360 / 65536 }')
read -r night_time _ <<<"$(/usr/bin/python3 "$sky_py" night-time "$lat" "$lon")"
day_time=$(/usr/bin/python3 "$sky_py" noon 0)

# A shot of the flight at a time; "designator" after it moves the flight on along its runway
# and up, nose down, over the number painted at its threshold.
shot() {
  local name=$1 time=$2 place=${3:-}
  local folder="$home/$name"
  mkdir -p "$folder/kestro/Flights/USA"
  local flight="$folder/kestro/Flights/USA/startup.flt"
  /usr/bin/python3 "$sky_py" flight "$program_dir/Flights/USA/startup.flt" "$time" "$heading" \
    >"$flight" || fail "no flight for $name"
  if [ "$place" = designator ]; then
    /usr/bin/python3 "$runway_views" designator-flight <"$flight" >"$flight.moved" &&
      mv "$flight.moved" "$flight" || fail "no flight for $name"
  fi
  xvfb_user_folder=$folder xvfb_start_program "runway-$name"
  # The area's tiles come in on their own threads.
  sleep 5
  import -window "$window" "$out_dir/runway-$name.png" || fail "$name: no screenshot"
  # The same runway on the Glide surface, which fills the screen.
  xdotool key alt+Return
  sleep 3
  import -window root "$out_dir/runway-glide-$name.png" || fail "$name: no Glide screenshot"
  kill "$kestro_pid" 2>/dev/null
  wait "$kestro_pid" 2>/dev/null
  kestro_pid=""
}

shot day "$day_time"
shot night "$night_time"
shot designator "$day_time" designator

/usr/bin/python3 - "$out_dir" <<'PY' || fail "the window or the Glide surface does not show the runway by day and its lights at night"
import sys
from PIL import Image, ImageStat
def grey(p, low, high):
    r, g, b = p
    return low <= r <= high and abs(r - g) < 8 and abs(b - r) < 12
lum = lambda c: 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]
# Per surface, in hundredths of the picture's height: the ground ahead in the view above the
# panel, the rows of the edge lights, the sky, and the least a lit pixel shows with the
# fewest lit pixels each half must hold. The Glide picture fills the screen without caption
# and menu, and its lights glow at the light level's brightness, with the pointer over them.
surfaces = (("window", "", (29, 39), (19, 39), (8, 14), 200, 20),
            ("Glide", "glide-", (20, 34), (19, 34), (3, 10), 120, 200))
ok = True
for surface, prefix, ground, lights, sky_rows, lit_min, least in surfaces:
    day = Image.open(f"{sys.argv[1]}/runway-{prefix}day.png").convert("RGB")
    night = Image.open(f"{sys.argv[1]}/runway-{prefix}night.png").convert("RGB")
    w, h = day.size
    view = [day.getpixel((x, y)) for x in range(0, w, 2)
            for y in range(h * ground[0] // 100, h * ground[1] // 100, 2)]
    asphalt = sum(1 for p in view if grey(p, 60, 120))
    paint = sum(1 for p in view if grey(p, 215, 255))
    w, h = night.size
    lit = [x for x in range(w) for y in range(h * lights[0] // 100, h * lights[1] // 100)
           if min(night.getpixel((x, y))) > lit_min]
    left = sum(1 for x in lit if x < w // 2)
    sky_box = (0, h * sky_rows[0] // 100, w, h * sky_rows[1] // 100)
    day_sky, night_sky = (ImageStat.Stat(i.crop(sky_box)).mean for i in (day, night))
    print(f"{surface} day: {asphalt} asphalt and {paint} paint samples, sky {lum(day_sky):.0f}; "
          f"night: {left} lit pixels left, {len(lit) - left} right, sky {lum(night_sky):.0f}")
    ok = ok and asphalt > 200 and paint > 200 and day_sky[2] > day_sky[0] + 30
    ok = ok and left > least and len(lit) - left > least and lum(night_sky) < 40
sys.exit(0 if ok else 1)
PY
# Over the threshold the number painted there shows its figures, the 0 of "30" a closed loop,
# on both surfaces.
/usr/bin/python3 "$runway_views" counter "$out_dir/runway-designator.png" 8% 39% ||
  fail "the window's designator shows no figure with a loop"
/usr/bin/python3 "$runway_views" counter "$out_dir/runway-glide-designator.png" 3% 34% ||
  fail "the Glide surface's designator shows no figure with a loop"
echo "passed: the window's and the Glide surface's runway and designator by day and its lights at night; screenshots in $out_dir"
exit 0
