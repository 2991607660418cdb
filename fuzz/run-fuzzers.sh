#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, all at once, over a seed corpus made from
# the data that build generated plus the regression inputs kept beside the targets.
#   fuzz/run-fuzzers.sh <fuzz build folder> [seconds per target]
# Fails when any target finds a crash, a sanitizer report, a time-out or a memory blow-up; the
# input that did it is kept in <build>/fuzz-artifacts.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
staging=$build/datagen-staging
data=$build/data
work=$build/fuzz-run
artifacts=$build/fuzz-artifacts

# Which generated files seed which target, by extension.
declare -A seeds=(
  [EngineChunks]="rk2 rkm"
  [GraphicsFiles]="bmp pft pal ppl pba"
  [VolumeDirectory]="vol"
  [WaveFiles]="wav"
  [KeyTexts]="ini"
  [NavAidFiles]="vor ndb ils apt wpt vct"
  [TerrainTiles]="ktr"
  [FacilityDirectory]="sms"
  [GpsData]="bmp sms"
  [PilotFiles]="plt"
  [VideoClips]="avi"
  [HelpTexts]="bin"
  [HelpTopics]="hlp"
  [ChartOutlines]="bin"
  [SceneryTables]="tax"
)

rm -rf "$work" "$artifacts"
mkdir -p "$work" "$artifacts"

seed_corpus() {
  local target=$1 dir=$2 ext
  mkdir -p "$dir"
  for ext in ${seeds[$target]:-}; do
    find "$staging" "$data" -type f -iname "*.$ext" -exec cp -t "$dir" {} + 2>/dev/null || true
  done
}

pids=()
names=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  target=${exe##*/fuzz_}
  seed_corpus "$target" "$work/$target-seeds"
  mkdir -p "$work/$target-found"
  regressions=()
  if compgen -G "$here/regressions/$target/*" > /dev/null; then
    regressions=("$here/regressions/$target")
  fi
  # The regression inputs run first on their own, so a fixed fault that comes back fails at
  # once whatever the fuzzing then finds.
  (
    cd "$work"
    if [ ${#regressions[@]} -gt 0 ]; then
      "$exe" -rss_limit_mb=1024 -timeout=20 -artifact_prefix="$artifacts/$target-" \
        "${regressions[0]}"/* > "$work/$target-regressions.log" 2>&1
    fi
    # A fixed seed makes a run repeat the exploration of the last: what passed here passes
    # on a machine as fast or slower, so the stage never fails on luck alone.
    exec "$exe" -seed=1 -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=20 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
      "$work/$target-found" "$work/$target-seeds" "${regressions[@]}"
  ) > "$work/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done

if [ ${#pids[@]} -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

failed=0
for i in "${!pids[@]}"; do
  target=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $target: no faults in ${runs:-?} runs"
  else
    failed=1
    echo "fuzz $target: FAILED; inputs kept in $artifacts" >&2
    for log in "$work/$target-regressions.log" "$work/$target.log"; do
      [ -f "$log" ] && grep -E -A40 'ERROR|runtime error|SUMMARY|Timeout|out-of-memory' "$log" | head -60 >&2
    done
  fi
done
exit $failed
