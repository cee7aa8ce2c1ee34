#!/usr/bin/env bash
# Builds the Release tree (build-release, the tree scripts/test.sh builds) and runs every
# benchmark program in it.
# Extra arguments go to each program, e.g. scripts/bench.sh --benchmark_filter=Decode
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --preset release
ran=0
for program in "$root"/build-release/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@"
  ran=$((ran + 1))
done
((ran)) || { echo "no benchmark program was built"; exit 1; }
