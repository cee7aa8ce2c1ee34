# Sourced by the script tests: a fresh $work folder, removed at exit, and fail, which shows
# the output kept in $work/out and ends the test.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $1" >&2
  cat "$work/out" >&2
  exit 1
}
