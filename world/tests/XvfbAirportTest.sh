#!/usr/bin/env bash
# The start-up runway in the real window: under Xvfb with the SDL back-end, the San Francisco
# Bay Area's start-up flight on its runway by day and at night, each a screenshot of the
# window: by day the asphalt and the white paint ahead, at night the edge lights on both sides.
#
# usage: XvfbAirportTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"
here=$(cd "$(dirname "$0")" && pwd)
sky_py="$here/../weather/tests/HeadlessSky.py"

. "$here/../../app/tests/XvfbSession.sh"
xvfb_session

export SDL_AUDIODRIVER=dummy
unset KESTRO_PLATFORM
cd "$program_dir" || exit 1

# The start-up flight's place and its runway's heading.
lat=37.7277
lon=-122.2035
heading=$(tr -d '\r' <"$program_dir/Flights/USA/startup.flt" |
  awk -F= '$1 == "fmHead" { printf "%.3f", $2 * 360 / 65536 }')
read -r night_time _ <<<"$(/usr/bin/python3 "$sky_py" night-time "$lat" "$lon")"
day_time=$(/usr/bin/python3 "$sky_py" noon 0)

shot() {
  local name=$1 time=$2
  export XDG_DATA_HOME="$home/$name"
  mkdir -p "$XDG_DATA_HOME/kestro/Flights/USA"
  /usr/bin/python3 "$sky_py" flight "$program_dir/Flights/USA/startup.flt" "$time" "$heading" \
    >"$XDG_DATA_HOME/kestro/Flights/USA/startup.flt" || fail "no flight for $name"
  ./kestro >"$out_dir/runway-$name-stdout.txt" 2>"$out_dir/runway-$name-stderr.txt" &
  kestro_pid=$!
  local window
  window=$(timeout 30 xdotool search --sync --name "Velantro 07 Demo" 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "$name: no window appeared"
  # The area's tiles come in on their own threads.
  sleep 5
  import -window "$window" "$out_dir/runway-$name.png" || fail "$name: no screenshot"
  kill "$kestro_pid" 2>/dev/null
  wait "$kestro_pid" 2>/dev/null
  kestro_pid=""
}

shot day "$day_time"
shot night "$night_time"

/usr/bin/python3 - "$out_dir" <<'PY' || fail "the window does not show the runway by day and its lights at night"
import sys
from PIL import Image
def load(name):
    image = Image.open(f"{sys.argv[1]}/runway-{name}.png").convert("RGB")
    return image, image.size
# The view above the panel: its lower part is the ground ahead.
day, (w, h) = load("day")
view = [day.getpixel((x, y)) for x in range(0, w, 2) for y in range(h * 29 // 100, h * 39 // 100, 2)]
def grey(p, low, high):
    r, g, b = p
    return low <= r <= high and abs(r - g) < 8 and abs(b - r) < 12
asphalt = sum(1 for p in view if grey(p, 60, 120))
paint = sum(1 for p in view if grey(p, 215, 255))
night, (w, h) = load("night")
lit = [x for x in range(w) for y in range(h * 19 // 100, h * 39 // 100)
       if min(night.getpixel((x, y))) > 200]
left = sum(1 for x in lit if x < w // 2)
print(f"day: {asphalt} asphalt and {paint} paint samples; night: {left} lit pixels left, "
      f"{len(lit) - left} right")
sys.exit(0 if asphalt > 200 and paint > 200 and left > 20 and len(lit) - left > 20 else 1)
PY
echo "passed: the window's runway by day and its lights at night; screenshots in $out_dir"
exit 0
