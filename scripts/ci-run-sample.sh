#!/usr/bin/env bash
# CI: runs the launcher once on the built-in sample from a fresh device, without a terminal,
# and requires that it ends with the game running (exit code 0).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
device=$(mktemp -d)
trap 'rm -rf "$device"' EXIT
status=0
"$root/scripts/run.sh" --device "$device" --reset --dialog quit </dev/null >"$device/out.txt" 2>&1 ||
  status=$?
cat "$device/out.txt"
if [[ $status -ne 0 ]]; then
  echo "launcher sample run ended with exit code $status" >&2
  exit 1
fi
grep -q "The game is running." "$device/out.txt"
echo "launcher sample run passed"
