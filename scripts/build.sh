#!/usr/bin/env bash
# Configures and builds one build tree.
# Usage: scripts/build.sh --preset NAME [extra cmake args...]   (a tree of CMakePresets.json)
#        scripts/build.sh [build-dir] [extra cmake args...]     (a developer tree of your own)
# A developer tree treats warnings as errors unless the extra arguments say otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${SHELL_BUILD_JOBS:-$(nproc)}
if [ "${1:-}" = "--preset" ]; then
  preset=$2
  shift 2
  (cd "$root" && cmake --preset "$preset" "$@" >/dev/null && cmake --build --preset "$preset" --parallel "$jobs")
else
  dir=${1:-"$root/build"}
  shift || true
  cmake -S "$root" -B "$dir" -G Ninja -DSHELL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
fi
