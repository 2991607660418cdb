#!/usr/bin/env bash
# The long-run soak: the canned en-route flight opened in the air and flown headless on the
# scripted clock at 16 times real time, the autopilot holding the wings and the pitch, the
# weather left to change on its own and the scenery areas crossed on the way; every simulated minute the
# program prints its resident memory, open files, streams open in the volumes, pool blocks,
# sound buffers and surfaces. The samples and each count's trend are printed; the run fails
# when a count keeps growing after the first area crossing.
#
# usage: Soak.sh <program folder> <output folder> [simulated minutes, default 60]
# (CI runs a short one through ctest; the hour takes about as long as its name says)
set -u

program_dir=$1
out_dir=$2
minutes=${3:-60}
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
script="$out_dir/soak.script"
flight=Autopilot
# One simulated minute at 16 times is 3750 ms of the scripted clock (a frame's tick cap grows
# with the rate: 50 ms frames run their 14 or 15 ticks in full).
{
  echo "clock scripted"
  echo "advance 20 20"
  echo "frames 3"
  echo "sample start"
  # The canned en-route flight, opened through the open dialog: in the air, heading hold on
  # its bug; the autopilot's master adds the pitch hold (the Skyhawk has no altitude hold).
  echo "dialogs"
  echo "command 109"
  echo "frames 2"
  for ((i = 0; i < ${#flight}; i++)); do echo "key ${flight:i:1}"; done
  echo "key 0x0D"
  echo "frames 5"
  printf 'down 0x10\nkey C\nup 0x10\n'
  echo "command 541"
  for ((m = 1; m <= minutes; ++m)); do
    echo "advance 3750 50"
    echo "sample minute-$m"
  done
  echo "end"
} >"$script"

cd "$out_dir" || exit 1
KESTRO_PLATFORM=headless KESTRO_DEBUG=1 KESTRO_SCRIPT="$script" XDG_DATA_HOME="$out_dir/home" \
  timeout -s KILL "$((minutes * 30 + 300))" "$program_dir/kestro" >"$out_dir/stdout.txt" \
  2>"$out_dir/stderr.txt"
code=$?
[ "$code" -eq 0 ] || { echo "FAILED: kestro ended with $code"; tail -30 "$out_dir/stderr.txt"; exit 1; }

/usr/bin/python3 - "$out_dir/stderr.txt" <<'PY'
import re, sys
samples, crossings, seen_start = [], [], False
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"Sample (\S+): (.*)", line)
    if m:
        samples.append((m.group(1), {k: int(v) for k, v in re.findall(r"(\w+)=(-?\d+)", m.group(2))}))
        seen_start = True
    elif seen_start and line.startswith("Loading:"):
        crossings.append(len(samples))
if len(samples) < 3:
    sys.exit(f"FAILED: only {len(samples)} samples")
# The aircraft's place is printed, not judged.
place = {"x", "z", "y"}
names = [n for n in samples[0][1] if n not in place] + [n for n in samples[0][1] if n in place]
print("sample".ljust(12) + "".join(n.rjust(16) for n in names))
for label, values in samples:
    print(label.ljust(12) + "".join(str(values.get(n, "")).rjust(16) for n in names))
# Counts are judged from the first sample after the first area crossing (the areas, their
# tiles and their artifacts are all in memory by then).
first = crossings[0] if crossings else 1
tail = [v for _, v in samples[first:]]
print(f"area crossings after the start: {len(crossings)}; judged from sample {first}")
# Resident memory may wander by allocator noise; the counts must not grow at all.
slack = {"rss_kb": 4096}
grown = []
for n in (n for n in names if n not in place):
    series = [v[n] for v in tail]
    if len(series) < 2:
        continue
    rise = series[-1] - series[0]
    steps = [b - a for a, b in zip(series, series[1:])]
    trend = "flat" if rise <= 0 else f"+{rise}"
    print(f"{n}: {series[0]} -> {series[-1]} ({trend})")
    # Growth that never gives back over the last samples, past the slack, is a leak.
    last = steps[-4:]
    if rise > slack.get(n, 0) and all(s >= 0 for s in last) and any(s > 0 for s in last):
        grown.append(n)
moved = [v for _, v in samples if "x" in v]
if len(moved) > 1 and (moved[0]["x"], moved[0]["z"]) == (moved[-1]["x"], moved[-1]["z"]):
    sys.exit("FAILED: the aircraft did not move")
if grown:
    sys.exit("FAILED: keeps growing: " + ", ".join(grown))
print("passed: no count keeps growing")
PY
