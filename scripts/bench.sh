#!/usr/bin/env bash
# Builds the Release tree (build-release, the tree scripts/test.sh builds) and runs every
# benchmark program in it.
# Each benchmark runs five times, the benchmarks of a program in random order each time, and
# the mean, median, spread and coefficient of variation are printed: on a shared machine a
# single figure can be off by a third, and the side-by-side comparisons are read off medians.
# Extra arguments go to each program after these (a later flag wins), e.g.
#   scripts/bench.sh --benchmark_filter=Decode
#   scripts/bench.sh --benchmark_repetitions=1 --benchmark_report_aggregates_only=false
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --preset release
ran=0
for program in "$root"/build-release/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
  ran=$((ran + 1))
done
((ran)) || { echo "no benchmark program was built"; exit 1; }
