#!/usr/bin/python3
# Runs the benchmarks of two builds in turns (before, after, before, ...) and prints each
# benchmark's median figure from both and their ratio, so that a change is judged on the same
# machine at the same time rather than against a number from another day.
#
#   bench/compare-builds.py BEFORE/kestro_bench AFTER/kestro_bench FILTER [FIELD] [ROUNDS]
#
# FIELD is a field of the benchmark's JSON (items_per_second, bytes_per_second, real_time or
# one of its counters); the default is items_per_second. ROUNDS defaults to 5.
import json
import statistics
import subprocess
import sys

if len(sys.argv) < 4:
    sys.exit(__doc__ or "usage: compare-builds.py BEFORE AFTER FILTER [FIELD] [ROUNDS]")
before, after, pattern = sys.argv[1:4]
field = sys.argv[4] if len(sys.argv) > 4 else "items_per_second"
rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 5

figures = {before: {}, after: {}}
for _ in range(rounds):
    for program in (before, after):
        run = subprocess.run([program, f"--benchmark_filter={pattern}", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True)
        for bench in json.loads(run.stdout)["benchmarks"]:
            if field in bench:
                figures[program].setdefault(bench["name"], []).append(bench[field])

for name, values in figures[after].items():
    if name not in figures[before]:
        print(f"{name}: {field} {statistics.median(values):.4g} (not in the first build)")
        continue
    old = statistics.median(figures[before][name])
    new = statistics.median(values)
    print(f"{name}: {field} before {old:.4g}, after {new:.4g}, after/before {new / old:.3f}")
