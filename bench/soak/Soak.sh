#!/usr/bin/env bash
# The long-run soak: the en-route flight opened in the air and flown headless on the scripted
# clock at 16 times real time. The flight is written in level trim (the 172R's autopilot has
# no pitch channel, so the height is the trim's) and placed beside the sample flight plan's
# first leg from the SFO VOR to SGD: a dozen miles along it and 14 miles east, in the next
# scenery area, with the plan active and the co-pilot navigating. The NAV/GPS selector's GPS
# button opens the GPS and hands NAV1 to it, so NAV1 follows the GPS course to each waypoint
# in turn; the avionics go on and the autopilot's NAV mode takes the aircraft back across
# the area edge onto the route SFO - SGD - KSTS and flies it, and on from KSTS, across area
# edges, with ATC's traffic about, while the weather changes on its own.
# Every simulated minute the program prints its resident memory, open files, streams open in
# the volumes, pool blocks (in all and per pool, with each pool's high-water mark), sound
# buffers and surfaces, what the loaded areas' artifacts hold of the shape pools, with the
# aircraft's place, height, speed, state and the plan's current node. The samples and each
# count's trend are printed; the run fails when a count keeps growing after the first area
# crossing (the shape pools less what the areas' artifacts hold, which their areas bound),
# when the aircraft never moved, when it crashed or came down to the ground, when the plan
# was not active or, in a run long enough to reach SGD (20 minutes), never advanced past the
# start, and when the hour crossed fewer than two area edges.
#
# usage: Soak.sh <program folder> <output folder> [simulated minutes, default 60]
#        [nautical miles along the first leg at the start, default 12]
#        [nautical miles east of it (grid east), default 14]
# (CI runs a short one through ctest; the hour takes about a minute)
set -u

program_dir=$1
out_dir=$2
minutes=${3:-60}
start_nm=${4:-12}
east_nm=${5:-14}
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
script="$out_dir/soak.script"
flight=Soak
# The program runs from a folder of its own: links to the built one, with the soak's flight
# beside the region's flights. That flight is the en-route one with weather that keeps
# changing: gusting winds at the surface and aloft, which choose new speeds and directions
# as the flight goes on, and two cloud layers.
program="$out_dir/program"
mkdir -p "$program/Flights/USA"
for entry in "$program_dir"/*; do
  case ${entry##*/} in kestro | Flights) ;; *) ln -s "$entry" "$program/" ;; esac
done
for entry in "$program_dir"/Flights/*; do
  [ "${entry##*/}" = USA ] || ln -s "$entry" "$program/Flights/"
done
for entry in "$program_dir"/Flights/USA/*; do ln -s "$entry" "$program/Flights/USA/"; done
cp "$program_dir/kestro" "$program/kestro"
# The plan's first leg, from the SFO VOR (node 1) to SGD (node 2), in world units (473790.87
# to a nautical mile); the heading is the leg's, as a 16-bit angle. The edge band of the next
# area north lies about 15 miles along it, the area to the east begins about 12 miles east
# of its twelfth mile: from there the aircraft enters the band in the second minute, leaves
# the eastern area in the fifth, reaches SGD in the thirteenth and KSTS at about half an
# hour, and crosses back into the eastern area at the end of the hour.
plan="$program_dir/FlightPlans/USA/KSFOtoKSTS.Pln"
[ -f "$plan" ] || { echo "FAILED: the sample plan $plan was not generated"; exit 1; }
value() { tr -d '\r' <"$plan" | sed -n "s/^$1=\(-\{0,1\}[0-9]*\)$/\1/p" | head -n 1; }
read -r pos_x pos_z head < <(awk -v nm="$start_nm" -v east="$east_nm" -v ax="$(value ptX1)" -v az="$(value ptY1)" \
  -v bx="$(value ptX2)" -v bz="$(value ptY2)" \
  'BEGIN { dx = bx - ax; dz = bz - az; f = nm * 473790.87 / sqrt(dx * dx + dz * dz);
           h = atan2(dx, dz) * 65536 / (2 * 3.14159265358979); if (h < 0) h += 65536;
           printf "%d %d %d\n", ax + dx * f + east * 473790.87, az + dz * f, h }')
{
  tr -d '\r' <"$program_dir/Flights/USA/Autopilot.flt" |
    sed -e "s/^fmPosX=.*/fmPosX=$pos_x/" -e "s/^fmPosZ=.*/fmPosZ=$pos_z/" \
      -e "s/^fmHead=.*/fmHead=$head/" | sed 's/$/\r/'
  printf '\r\n[flightPlan]\r\nactive=1\r\nplanname=KSFOtoKSTS.Pln\r\ncurrentnode=0\r\n'
  printf '\r\n[CoPilot]\r\nCoPilot=1\r\nNavigation=1\r\n'
  printf '\r\n[Weather]\r\nswDir=270\r\nswSpd=8\r\nswCharacter=1\r\nswGustSpd=16\r\n'
  printf 'wa1Dir=250\r\nwa1Spd=15\r\nwa1Character=1\r\nwa1GustSpd=25\r\n'
  printf 'wa2Dir=230\r\nwa2Spd=25\r\nwa2Character=1\r\nwa2GustSpd=35\r\n'
  printf 'cla1CloudBase=7000\r\ncla1CloudHeight=1500\r\ncla1CloudCoverage=3\r\n'
  printf 'cla2CloudBase=12000\r\ncla2CloudHeight=2000\r\ncla2CloudCoverage=6\r\n\r\n'
} >"$program/Flights/USA/Soak.flt"
shifted() { printf 'down 0x10\nkey %s\nup 0x10\n' "$1"; }
# One simulated minute at 16 times is 3750 ms of the scripted clock (a frame's tick cap grows
# with the rate: 50 ms frames run their 14 or 15 ticks in full).
{
  echo "clock scripted"
  echo "advance 20 20"
  echo "frames 3"
  echo "sample start"
  # The soak's flight, opened through the open dialog: in the air on the plan's first leg,
  # heading along it. The trim was found in still air: one notch of nose-up trim takes up the
  # slow sink the running world adds. X puts the avionics on, the autopilot's master engages
  # the wing leveller and the mode key twice gives HDG, then NAV.
  echo "dialogs"
  echo "command 109"
  echo "frames 2"
  for ((i = 0; i < ${#flight}; i++)); do echo "key ${flight:i:1}"; done
  echo "key 0x0D"
  echo "frames 5"
  echo "key 0x23"
  echo "key X"
  shifted C
  shifted X
  shifted X
  echo "command 541"
  # The selector's GPS button, at (615, 406) to (633, 416) of the panel, which stands at the
  # client area's (3, 41) on the headless desktop.
  echo "frames 2"
  echo "click 627 452"
  echo "frames 2"
  for ((m = 1; m <= minutes; ++m)); do
    echo "advance 3750 50"
    echo "sample minute-$m"
  done
  echo "end"
} >"$script"

cd "$out_dir" || exit 1
# Under the address sanitizer freed memory waits in its quarantine, which the resident size
# would show as growth; without it the resident size follows the live memory (a sanitizer
# build still checks every access).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
KESTRO_PLATFORM=headless KESTRO_DEBUG=1 KESTRO_SCRIPT="$script" XDG_DATA_HOME="$out_dir/home" \
  timeout -s KILL "$(((minutes * 30 + 300) * ${KESTRO_TIME_SCALE:-1}))" "$program/kestro" >"$out_dir/stdout.txt" \
  2>"$out_dir/stderr.txt"
code=$?
[ "$code" -eq 0 ] || { echo "FAILED: kestro ended with $code"; tail -30 "$out_dir/stderr.txt"; exit 1; }

/usr/bin/python3 - "$out_dir/stderr.txt" "$minutes" <<'PY'
import math, re, sys
samples, crossings, moves, reached, seen_start = [], [], [], [], False
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"Sample (\S+): (.*)", line)
    if m:
        samples.append((m.group(1), {k: int(v) for k, v in re.findall(r"(\w+)=(-?\d+)", m.group(2))}))
        seen_start = True
    elif seen_start and line.startswith("Loading:"):
        crossings.append(len(samples))
    elif line.startswith("Loading Grid Files") and len(samples) >= 2:
        # The area window moved: the aircraft came into or left an area's edge band, or
        # crossed into another area (counted from the flight's first minute, after its load).
        moves.append(len(samples))
    m = re.match(r"Flight plan: node (\d+) \((\S+)\) reached", line)
    if m:
        reached.append((len(samples), int(m.group(1)), m.group(2)))
if len(samples) < 3:
    sys.exit(f"FAILED: only {len(samples)} samples")
# The aircraft's place and state are printed and judged apart from the counts; so are the
# pools, each with its blocks in use and high-water mark, and what the loaded scenery
# areas' artifacts hold.
place = {"x", "z", "y", "alt_ft", "kias", "vs_fpm", "heading", "on_ground", "crashed", "plan_node"}
keys = list(samples[0][1])
pools = [n for n in keys if n.startswith("pool_") and n != "pool_blocks"]
held = [n for n in keys if n.startswith("area_")]
counts = [n for n in keys if n not in place and n not in pools and n not in held]
names = counts + [n for n in keys if n in place]
def table(columns, width, strip=""):
    heads = [n.replace(strip, "", 1) for n in columns]
    widths = [max(width, len(h) + 2) for h in heads]
    print("sample".ljust(12) + "".join(h.rjust(w) for h, w in zip(heads, widths)))
    for label, values in samples:
        print(label.ljust(12) + "".join(str(values.get(n, "")).rjust(w) for n, w in zip(columns, widths)))
table(names, 16)
if pools:
    table(pools + held, 8, "pool_")
# Counts are judged from the second sample after the first area crossing: a crossing's
# loading spreads over the frames on either side of one sample, and by the next one the
# areas, their tiles and their artifacts are all in memory.
first = min(crossings[0] + 1, len(samples) - 2) if crossings else 1
tail = [v for _, v in samples[first:]]
print(f"area loads after the start: {len(crossings)}; judged from sample {first}")
# The area under the aircraft, as the terrain finds it: 2^20 scenery units of 100.584.
area = 2.0 ** 20 * 100.584
cells = [(math.floor(v["x"] / area) + 9, math.floor(v["z"] / area) + 5) for _, v in samples[1:]]
changes = [f"{samples[i + 1][0]} {cells[i]} -> {cells[i + 1]}"
           for i in range(len(cells) - 1) if cells[i] != cells[i + 1]]
print(f"area edges crossed (the area window moved): {len(moves)}, after samples "
      + ", ".join(samples[m - 1][0] for m in moves))
print("areas crossed into: " + ("; ".join(changes) if changes else "none"))
# An airport's runway shape and the shape instances of airports, buildings and towers are
# made on their first visible frame and live until their area unloads: new airports coming
# into view add them, bounded by the loaded areas' artifacts. Those pools, and the total,
# are judged with what the areas hold taken off, and what the areas hold against its bound.
bounded = {"pool_RKShape": ["area_runway_shapes"],
           "pool_RKShapeInstance": ["area_shape_instances"],
           "pool_blocks": ["area_runway_shapes", "area_shape_instances"]}
bounds = {"area_runway_shapes": "area_airports", "area_shape_instances": "area_artifacts"}
over = [f"{label}: {h}={v[h]} above {b}={v[b]}" for label, v in samples
        for h, b in bounds.items() if h in v and v[h] > v.get(b, 0)]
if over:
    sys.exit("FAILED: the areas hold more than their artifacts: " + "; ".join(over))
def judged(n, v):
    return v[n] - sum(v.get(h, 0) for h in (bounded.get(n, []) if held else []))
# Resident memory may wander by allocator noise; the counts must not grow at all. A pool's
# high-water mark is printed for the reader; its blocks in use are what is judged.
slack = {"rss_kb": 4096}
grown = []
for n in counts + [n for n in pools if not n.endswith("_high")]:
    series = [judged(n, v) for v in tail]
    if len(series) < 2:
        continue
    rise = series[-1] - series[0]
    trend = "flat" if rise <= 0 else f"+{rise}"
    raw = [v[n] for v in tail]
    note = ""
    if held and n in bounded:
        note = f" (raw {raw[0]} -> {raw[-1]}, less what the areas hold: {' + '.join(bounded[n])})"
    print(f"{n}: {series[0]} -> {series[-1]} ({trend}){note}")
    # Growth past the slack that is still reaching new highs at the end is a leak; a count
    # that rose once as new scenery came into view and then held is not.
    if rise > slack.get(n, 0) and series[-1] > max(series[:-1]):
        grown.append(n)
for h, b in bounds.items():
    if h in samples[0][1]:
        print(f"{h}: {tail[0][h]} -> {tail[-1][h]}, at most {b} "
              f"({min(v[b] for v in tail)} to {max(v[b] for v in tail)})")
moved = [v for _, v in samples if "x" in v]
if len(moved) > 1 and (moved[0]["x"], moved[0]["z"]) == (moved[-1]["x"], moved[-1]["z"]):
    sys.exit("FAILED: the aircraft did not move")
down = [label for label, v in samples[1:] if v.get("crashed") or v.get("on_ground")]
if down:
    sys.exit("FAILED: the aircraft crashed or is on the ground from sample " + down[0])
for after, node, ident in reached:
    print(f"plan node {node} ({ident}) reached after sample {after}")
flying = [v.get("plan_node", -1) for _, v in samples[1:]]
if min(flying) < 0:
    sys.exit("FAILED: the flight plan is not active in every sample of the flight")
# The flight starts past node 1 (the SFO VOR), which the plan passes at once; SGD comes
# within twenty minutes.
if int(sys.argv[2]) >= 20 and max(flying) < 2:
    sys.exit("FAILED: the flight plan never advanced past its first leg")
# The hour crosses area edges more than once, so counts are seen after areas come and go.
if int(sys.argv[2]) >= 60 and (len(moves) < 2 or not changes):
    sys.exit("FAILED: the hour crossed fewer than two area edges or never into another area")
if grown:
    sys.exit("FAILED: keeps growing: " + ", ".join(grown))
print("passed: no count keeps growing")
PY
