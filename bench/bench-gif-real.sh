#!/usr/bin/env bash
# The GIF decoder against giflib on the GIF files installed on this system
# (documentation, icon sets, test data of other libraries): every file must
# decode as giflib's whole-file reader sees it under the add-on's painting
# rules, every cut of it must be refused, its variants must decode as
# wanted, and transkit's PNG output must read back right. Prints the time
# and peak memory of both over the set. Never fails the bench run: the
# differences are listed.
# env: BUILD, TRANSKIT; GIF_REAL_DIRS (directories to search, default
# /usr/share /usr/lib)
set -uo pipefail
compare="$BUILD/bin/gif-compare"
if [ ! -x "$compare" ]; then
	echo "skipped: $compare is not built"
	exit 0
fi
list=$(mktemp)
trap 'rm -f "$list"' EXIT
# shellcheck disable=SC2086
find ${GIF_REAL_DIRS:-/usr/share /usr/lib} -xdev -type f -iname '*.gif' 2>/dev/null | sort >"$list"
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
	echo "skipped: no GIF files found"
	exit 0
fi
"$compare" -q - <"$list" | tail -n 20
"$compare" -t 40 - <"$list" | tail -n 10
"$compare" -e - <"$list" | tail -n 10
"$compare" -p "$TRANSKIT" - <"$list" | tail -n 10
exit 0
