#!/usr/bin/env bash
# The launcher installed into a fresh prefix: it takes its built-in texts from beside itself
# (<prefix>/share/velmo/launcher) and runs the built-in sample there.
source "$(dirname "$0")/script_test.sh"
build=$1
mkdir -p "$work/prefix"
cmake --install "$build" --prefix "$work/prefix" --component launcher >/dev/null
"$work/prefix/bin/launcher" --help >"$work/out"
grep -qF "default $work/prefix/share/velmo/launcher)" "$work/out" || fail "texts not found beside it"
status=0
"$work/prefix/bin/launcher" --device "$work/prefix/device" </dev/null >"$work/out" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the installed sample ended with exit code $status"
grep -q "The game is running." "$work/out" || fail "the game did not run"
"$work/prefix/bin/launcher-content" --help >/dev/null || fail "no content tool"
echo "installed launcher passed"
