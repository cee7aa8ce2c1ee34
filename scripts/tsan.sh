#!/usr/bin/env bash
# Builds a ThreadSanitizer tree and runs the tests of the code whose work crosses threads: the
# web client (its worker thread, the hand-over to the main thread), the file operations it
# uses, the launcher components that wait on it, and the debugging channel's socket threads.
# Usage: scripts/tsan.sh [build-dir]   (default build-tsan; SHELL_BUILD_JOBS, or JOBS, limits
# the parallel build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-tsan"}
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHELL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
suites=(platform/web/platform_web_tests platform/io/platform_io_tests launcher/launcher_tests
        sdk/debugger/sdk_debugger_tests)
targets=()
for s in "${suites[@]}"; do targets+=("$(basename "$s")"); done
cmake --build "$dir" --parallel "${SHELL_BUILD_JOBS:-${JOBS:-$(nproc)}}" --target "${targets[@]}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
for s in "${suites[@]}"; do "$dir/tests/$s"; done
echo "ThreadSanitizer run passed"
