#!/usr/bin/env bash
# Runs clang-tidy-14 with the project's .clang-tidy over every source of src/ and apps/, several
# files at a time, with a built tree's compile_commands.json; any finding fails the run.
# Usage: scripts/clang-tidy.sh [build-dir]   (default: the Release tree; SHELL_BUILD_JOBS
# limits how many files are checked at once)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-"$root/build-release"}
jobs=${SHELL_BUILD_JOBS:-$(nproc)}
[ -f "$tree/compile_commands.json" ] || { echo "no $tree/compile_commands.json: build the tree first"; exit 1; }
# The project's warning flags are g++'s; clang would report the ones it does not know.
extra=-Wno-unknown-warning-option
if command -v run-clang-tidy-14 >/dev/null; then
  run-clang-tidy-14 -quiet -j "$jobs" -p "$tree" -clang-tidy-binary "$(command -v clang-tidy-14)" \
    -extra-arg="$extra" "^$root/(src|apps)/" >"$tree/clang-tidy.log" 2>&1 || {
    grep -Ev '^[^ ]*clang-tidy-14 |warnings generated|^Suppressed|^Use -header-filter|NOLINT' \
      "$tree/clang-tidy.log"
    echo "clang-tidy: findings above (all of its output is in $tree/clang-tidy.log)"
    exit 1
  }
else
  python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1]))]' \
    "$tree/compile_commands.json" | grep -E "^$root/(src|apps)/" |
    xargs -P "$jobs" -n 4 clang-tidy-14 -quiet -p "$tree" --extra-arg="$extra"
fi
echo "clang-tidy: no findings"
