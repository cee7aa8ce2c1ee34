#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and builds and runs the tiny game in
# cmake/consumer against it with find_package(velmo_shell), as a game following the README
# would: no language standard of its own, the engine player, the simulated native side and
# one native call. Also checks that the installed package asks for main-thread checks only
# when the tree was configured with SHELL_MAIN_THREAD_CHECKS=ON.
# Usage: scripts/check-consumer.sh [build-dir]   (default: the Release tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-"$root/build-release"}
prefix="$tree/consumer-prefix"
out="$tree/consumer-build"
rm -rf "$prefix" "$out"
cmake --install "$tree" --prefix "$prefix" >/dev/null
cached() { sed -n "s/^$1:[A-Z]*=//p" "$tree/CMakeCache.txt"; }
if [ "$(cached SHELL_MAIN_THREAD_CHECKS)" != ON ] &&
  grep -rq SHELL_MAIN_THREAD_CHECKS "$prefix"/lib*/cmake/velmo_shell; then
  echo "the installed package defines SHELL_MAIN_THREAD_CHECKS though the tree did not ask for it"
  exit 1
fi
build_type=$(cached CMAKE_BUILD_TYPE)
cmake -S "$root/cmake/consumer" -B "$out" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE="${build_type:-Release}" >/dev/null
cmake --build "$out"
"$out/consumer"
