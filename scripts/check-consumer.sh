#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and builds and runs the tiny game in
# cmake/consumer against it with find_package(velmo_shell), as a game's own build would.
# Usage: scripts/check-consumer.sh [build-dir]   (default: the Release tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-"$root/build-release"}
prefix="$tree/consumer-prefix"
out="$tree/consumer-build"
rm -rf "$prefix" "$out"
cmake --install "$tree" --prefix "$prefix" >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$tree/CMakeCache.txt")
cmake -S "$root/cmake/consumer" -B "$out" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE="${build_type:-Release}" >/dev/null
cmake --build "$out"
"$out/consumer"
