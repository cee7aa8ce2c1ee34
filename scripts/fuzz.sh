#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, all at once (each
# run is one process on one core), so the smoke takes the same time however many targets.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
dir="$root/build-fuzz"
CXX=clang++ "$root/scripts/build.sh" --preset fuzz
names=()
pids=()
for target in "$dir"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$dir/corpus-$name"
  mkdir -p "$corpus"
  dirs=("$corpus")
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] && dirs+=("$seeds")
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/$name-" "${dirs[@]}" 2>"$dir/$name.log" &
  names+=("$name")
  pids+=($!)
done
((${#names[@]})) || { echo "no fuzz target was built"; exit 1; }
failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -E 'stat::number_of_executed_units' "$dir/$name.log" || echo ran)"
  else
    echo "$name failed:"
    tail -50 "$dir/$name.log"
    failed=1
  fi
done
exit "$failed"
