#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
dir="$root/build-fuzz"
CXX=clang++ "$root/scripts/build.sh" "$dir" -DCMAKE_CXX_COMPILER=clang++ -DSHELL_FUZZ=ON \
  -DSHELL_TESTS=OFF -DSHELL_BENCH=OFF -DSHELL_WERROR=OFF
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$dir/corpus-$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  echo "fuzzing $name for ${seconds}s"
  if [ -d "$seeds" ]; then
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/" "$corpus" "$seeds" 2>"$dir/$name.log" || { tail -50 "$dir/$name.log"; exit 1; }
  else
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/" "$corpus" 2>"$dir/$name.log" || { tail -50 "$dir/$name.log"; exit 1; }
  fi
  grep -E 'stat::number_of_executed_units' "$dir/$name.log" || true
done
