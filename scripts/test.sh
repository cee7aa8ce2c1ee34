#!/usr/bin/env bash
# The one command that sets up a fresh machine, builds everything (the Release tree,
# build-release, exactly as `scripts/build.sh --preset release` builds it: warnings are
# errors) and runs every test. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --preset release "$@"
cd "$root" && ctest --preset release --parallel "$(nproc)"
