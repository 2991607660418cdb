#!/usr/bin/env bash
# The real program on the headless back-end, on the runway of a region's start-up flight
# (the San Francisco Bay Area's and the Paris region's, started with -TE; KESTRO_AIRPORT_REGIONS
# picks the regions to run): by day the frame it saves shows the runway's asphalt and its white
# paint in the view above the panel, at night its lights on both sides under a dark sky; no
# airport file failed to load. From above the threshold the number painted there shows as
# figures. A mile out on the Bay Area runway's final at night, the approach lights show between
# the aircraft and the threshold.
#
# With "glide" after the folders the same runs draw on the Glide surface: its full screen has
# no caption, so the view lies 40 rows higher, and its lights glow at the light level's
# brightness rather than in full white.
#
# usage: HeadlessAirportTest.sh <program folder> <script> <output folder> [glide]
set -u

program_dir=$1
script=$2
out_root=$3
surface=${4:-software}
rm -rf "$out_root"
row_shift=0
lit_min=200
display_prefix=""
if [ "$surface" = glide ]; then
  row_shift=-40
  lit_min=120
  display_prefix='frames 5\ndisplay 4\n'
fi
export ROW_SHIFT=$row_shift LIT_MIN=$lit_min
runway_views="$(cd "$(dirname "$0")" && pwd)/../../world/tests/RunwayViews.py"

check_frames() {
  local home_dir="$out_dir/home/kestro" region=$1
  grep -qE "runway material list is missing|taxiway file:|rwys.bin:|buildings.bin:" "$log" &&
    fail "$region: an airport file did not load: $(grep -E "runway|taxiway|rwys|buildings" "$log" | head -3)"
  [ -s "$home_dir/runway-day.bmp" ] || fail "$region: runway-day.bmp was not saved"
  [ -s "$home_dir/runway-night.bmp" ] || fail "$region: runway-night.bmp was not saved"
  /usr/bin/python3 - "$home_dir/runway-day.bmp" <<'PY' || fail "$region: runway-day.bmp shows no runway ahead"
import os, sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
shift = int(os.environ["ROW_SHIFT"])
# The ground below the horizon: the haze along it is grey too.
view = [image.getpixel((x, y)) for x in range(0, width, 2) for y in range(150 + shift, 205 + shift, 2)]
def grey(p, low, high):
    r, g, b = p
    return low <= r <= high and abs(r - g) < 8 and abs(b - r) < 12
asphalt = sum(1 for p in view if grey(p, 60, 120))
paint = sum(1 for p in view if grey(p, 215, 255))
sys.exit(0 if asphalt > 200 and paint > 200 else 1)
PY
  /usr/bin/python3 - "$home_dir/runway-night.bmp" <<'PY' || fail "$region: runway-night.bmp shows no runway lights"
import os, sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
shift, least = int(os.environ["ROW_SHIFT"]), int(os.environ["LIT_MIN"])
# Lit points in the view: both halves of the picture, as the two rows of edge lights are.
lit = [(x, y) for x in range(width) for y in range(100 + shift, 205 + shift)
       if min(image.getpixel((x, y))) > least]
left = sum(1 for x, _ in lit if x < width // 2)
# The night sky above the hills is dark: a day picture has bright paint on both halves too.
sky = [image.getpixel((x, y)) for x in range(0, width, 4) for y in range(60 + shift, 80 + shift)]
sky_lum = sum(0.299 * r + 0.587 * g + 0.114 * b for r, g, b in sky) / len(sky)
sys.exit(0 if left > 20 and len(lit) - left > 20 and sky_lum < 40 else 1)
PY
}

# The start-up flight of a region moved along its runway's heading (feet, negative moves back
# out on the approach), raised to a height (feet) with the nose down (degrees), at a speed
# (metres a second; 0 leaves it standing in the air).
moved_flight() {
  local region=$1 flights="$out_dir/home/kestro/Flights/$1"
  mkdir -p "$flights"
  /usr/bin/python3 "$runway_views" moved-flight "$2" "$3" "$4" "$5" \
    <"$program_dir/Flights/$region/startup.flt" >"$flights/startup.flt"
}

# The start-up flight moved on along its runway and up, nose down, so that the view holds the
# number painted at the threshold it started from.
designator_flight() { moved_flight "$1" 200 80 25 0; }

# A mile out on the start-up runway's final at night, on the three-degree path at approach
# speed: the approach lights lie ahead between the aircraft and the threshold.
approach_flight() { moved_flight "$1" -5280 300 3 46; }

# Seen from the final, the threshold is a row of green lights across the middle of the view;
# below it, toward the eye, the approach lights' centre row of white bars runs down the middle
# and the red side bars stand left and right of it next to the threshold.
check_approach() {
  /usr/bin/python3 - "$1" <<'PY' || fail "$2: the approach lights are not where the final puts them"
import os, sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, _ = image.size
px = image.load()
shift, least = int(os.environ["ROW_SHIFT"]), int(os.environ["LIT_MIN"])
top, bottom, centre = 60 + shift, 205 + shift, width // 2
def green(p): return p[1] > 110 and p[0] < 90 and p[2] < 90
def red(p): return p[0] > 110 and p[1] < 80 and p[2] < 80
def white(p): return min(p) > least
greens = [(x, y) for y in range(top, bottom) for x in range(centre - 60, centre + 60) if green(px[x, y])]
if len(greens) < 10:
    sys.exit(f"no green threshold row ahead ({len(greens)} green pixels)")
bar = sorted(y for _, y in greens)[len(greens) // 2]
row = sorted(x for x, y in greens if abs(y - bar) <= 1)
mid = (row[0] + row[-1]) // 2
whites = [(x, y) for y in range(bar + 2, bottom) for x in range(mid - 12, mid + 13) if white(px[x, y])]
rows = {y for _, y in whites}
left = sum(1 for y in range(bar, bar + 20) for x in range(mid - 25, mid - 1) if red(px[x, y]))
right = sum(1 for y in range(bar, bar + 20) for x in range(mid + 2, mid + 26) if red(px[x, y]))
print(f"threshold row {bar} at x {row[0]}..{row[-1]}, white centre row over {len(rows)} rows, "
      f"red side bars {left} and {right} pixels")
sys.exit(0 if abs(mid - centre) < 30 and len(rows) >= 8 and left >= 2 and right >= 2 else 1)
PY
}

# The rows of the view, below the Glide picture's top 20.
check_designator() {
  local first=$((60 + ROW_SHIFT))
  [ "$first" -ge 20 ] || first=20
  /usr/bin/python3 "$runway_views" designator "$1" "$first" $((205 + ROW_SHIFT)) ||
    fail "$2: the designator shows no figures"
}

run_region() {
  local region=$1
  if [ "$region" = USA ]; then
    run_headless
  else
    cd "$out_dir" || exit 1
    KESTRO_PLATFORM=headless KESTRO_DEBUG=1 KESTRO_SCRIPT="$script" XDG_DATA_HOME="$out_dir/home" \
      timeout -s KILL $((60 * ${KESTRO_TIME_SCALE:-1})) "$program_dir/kestro" -TE >"$out_dir/stdout.txt" 2>"$out_dir/stderr.txt" ||
      fail "kestro -TE ended with $?"
    log="$out_dir/stderr.txt"
    grep -q "Using Europe Scenery" "$log" || fail "the Paris region was not chosen"
  fi
}

day_night_script=$script
for region in ${KESTRO_AIRPORT_REGIONS:-USA Europe}; do
  out_dir="$out_root/$region"
  mkdir -p "$out_dir/home"
  . "$(dirname "$0")/HeadlessRun.sh"
  script=$day_night_script
  run_region "$region"
  check_frames "$region"
  designator_flight "$region"
  script="$out_dir/designator.script"
  printf "${display_prefix}"'frames 5\nadvance 300\nframes 5\nwait 500\nframes 5\nwait 500\nframes 5\nsave runway-designator.bmp\nend\n' >"$script"
  mv "$out_dir/stderr.txt" "$out_dir/day-night-stderr.txt"
  run_region "$region"
  check_designator "$out_dir/home/kestro/runway-designator.bmp" "$region"
  # The Bay Area's start-up runway has an approach lighting system; the Paris one has none.
  [ "$region" = USA ] || continue
  approach_flight "$region"
  script="$out_dir/approach.script"
  printf 'frames 5\ncommand 180\nframes 5\nadvance 1000\n'"${display_prefix}"'frames 5\nwait 500\nframes 5\nwait 500\nframes 5\nsave runway-approach.bmp\nend\n' >"$script"
  mv "$out_dir/stderr.txt" "$out_dir/designator-stderr.txt"
  run_region "$region"
  check_approach "$out_dir/home/kestro/runway-approach.bmp" "$region"
done
echo "runways shown by day and night, their designators as figures, the approach lights on the final ($surface)"
