#!/usr/bin/env bash
# Checks that the C and C++ sources are formatted as .clang-format says.
# The generated colour tables keep the layout their generators give them.
# Usage: tools/check-format.sh [SOURCE_DIR]; prints the files that differ.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
if ! command -v clang-format >/dev/null; then
	echo "clang-format is not installed" >&2
	exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
	list() { git ls-files '*.cpp' '*.h' '*.c'; }
else
	list() { find . -name '*.cpp' -o -name '*.h' -o -name '*.c' | grep -v '^./build'; }
fi
# clang-format names each file it would change in its warnings.
unformatted=$(list | grep -v -E '(^|/)(WebSafePalette|NamedColors)\.cpp$|^fuzz/corpus/' \
	| xargs -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1 \
	| grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u || true)
if [ -n "$unformatted" ]; then
	echo "not formatted (run clang-format -i on each):"
	echo "$unformatted"
	exit 1
fi
