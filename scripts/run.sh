#!/usr/bin/env bash
# The launcher program: builds what is missing (installing the Debian packages first on a fresh
# machine), then runs `launcher` with the given flags. With none it runs the whole start-up on
# the built-in sample; `scripts/run.sh --help` lists the flags and exit codes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SHELL_BUILD_DIR:-"$root/build"}
if [[ ! -f "$build/build.ninja" ]]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target launcher_program launcher-content >/dev/null
exec "$build/apps/launcher/launcher" "$@"
