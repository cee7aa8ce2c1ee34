#!/usr/bin/env bash
# Checks that every C++ source of the project is formatted with the root .clang-format.
# Usage: scripts/check-format.sh [--fix]   (--fix rewrites the files in place instead)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=(--dry-run -Werror)
if [ "${1:-}" = "--fix" ]; then mode=(-i); fi
dirs=()
for d in src apps tests bench fuzz cmake; do [ -d "$d" ] && dirs+=("$d"); done
mapfile -t files < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \
  -o -name '*.cc' \) | sort)
((${#files[@]})) || { echo "format: no sources found"; exit 1; }
clang-format "${mode[@]}" "${files[@]}"
echo "format: ${#files[@]} files checked"
