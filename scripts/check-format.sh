#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says,
# and names those that are not. With --fix, formats them in place instead.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
    echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
    for f in "${files[@]}"; do
        clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "  $f" >&2
    done
    exit 1
fi
echo "Every C++ file is formatted."
