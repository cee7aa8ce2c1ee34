#!/usr/bin/env bash
# scripts/run.sh on stand-in build trees: a failing build shows its errors and ends the script,
# a good one says that it builds, then runs the program with the given flags.
source "$(dirname "$0")/script_test.sh"
root=$1
for mode in fail pass; do
  cmake -S "$root/tests/apps/launcher/run_script_fixture" -B "$work/$mode" -G Ninja \
    -DFIXTURE_MODE=$mode >/dev/null
done

status=0
SHELL_BUILD_DIR=$work/fail "$root/scripts/run.sh" >"$work/out" 2>&1 </dev/null || status=$?
[[ $status -ne 0 ]] || fail "a failing build ended with exit code 0"
grep -q "deliberate build error in the fixture" "$work/out" || fail "the build's errors are hidden"
grep -q "the build failed" "$work/out" || fail "no word that the build failed"
grep -q "fixture launcher ran" "$work/out" && fail "the program ran after a failed build"

SHELL_BUILD_DIR=$work/pass "$root/scripts/run.sh" --device "a b" >"$work/out" 2>&1 </dev/null ||
  fail "a good build ended with an error"
grep -q "^Building the launcher in $work/pass" "$work/out" || fail "no word that it builds"
grep -qx "fixture launcher ran with: --device a b" "$work/out" || fail "the flags did not reach it"
echo "run.sh passed"
