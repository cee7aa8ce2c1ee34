#!/usr/bin/env bash
# The one command that sets up a fresh machine, builds everything (the Release tree,
# build-release) and runs every test. Extra arguments go to cmake: CI adds -DSHELL_WERROR=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --preset release -DSHELL_WERROR=OFF "$@"
cd "$root" && ctest --preset release --parallel "$(nproc)"
