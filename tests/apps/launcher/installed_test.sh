#!/usr/bin/env bash
# The launcher installed into a fresh prefix: it takes its built-in texts from beside itself
# (<prefix>/share/velmo/launcher) and runs the built-in sample there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAILED: $1" >&2
  cat "$prefix/out" >&2
  exit 1
}
cmake --install "$build" --prefix "$prefix" --component launcher >/dev/null
"$prefix/bin/launcher" --help >"$prefix/out"
grep -qF "default $prefix/share/velmo/launcher)" "$prefix/out" || fail "texts not found beside it"
status=0
"$prefix/bin/launcher" --device "$prefix/device" </dev/null >"$prefix/out" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the installed sample ended with exit code $status"
grep -q "The game is running." "$prefix/out" || fail "the game did not run"
"$prefix/bin/launcher-content" --help >/dev/null || fail "no content tool"
echo "installed launcher passed"
