#!/usr/bin/env bash
# The launcher program: builds what is missing (installing the Debian packages first on a fresh
# machine), then runs `launcher` with the given flags. With none it runs the whole start-up on
# the built-in sample; `scripts/run.sh --help` lists the flags and exit codes.
# The build's output is kept in <build>/run-build.log and shown when the build fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SHELL_BUILD_DIR:-"$root/build"}
mkdir -p "$build"
log="$build/run-build.log"
quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: the build failed (its output is above and in $log)" >&2
    exit 1
  fi
}
if [[ ! -f "$build/build.ninja" ]]; then
  "$root/scripts/install-deps.sh"
  echo "Configuring the build tree $build ..." >&2
  quietly cmake -S "$root" -B "$build" -G Ninja
fi
echo "Building the launcher in $build (the first build takes a few minutes) ..." >&2
quietly cmake --build "$build" --target launcher_program launcher-content
exec "$build/apps/launcher/launcher" "$@"
