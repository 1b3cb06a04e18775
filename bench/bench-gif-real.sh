#!/usr/bin/env bash
# The GIF decoder against giflib on the GIF files installed on this system
# (documentation, icon sets, test data of other libraries): every file must
# decode as giflib's whole-file reader sees it under the add-on's painting
# rules, every cut of it must be refused, its variants must decode as
# wanted, and transkit's PNG output must read back right. Prints the time
# and peak memory of both over the set. With gifsicle installed, the files
# are also merged five at a time into animations (local colour maps,
# interlacing, 16 colours, optimized frames) and those compared as well.
# Never fails the bench run: the differences are listed.
# env: BUILD, TRANSKIT; GIF_REAL_DIRS (directories to search, default
# /usr/share /usr/lib)
set -uo pipefail
compare="$BUILD/bin/gif-compare"
if [ ! -x "$compare" ]; then
	echo "skipped: $compare is not built"
	
if command -v gifsicle >/dev/null 2>&1; then
	mapfile -t files <"$list"
	for ((i = 0; i + 4 < ${#files[@]} && i < 2000; i += 5)); do
		group=("${files[@]:i:5}")
		gifsicle --no-warnings --merge "${group[@]}" -o "$made/merge-$i.gif" 2>/dev/null
		gifsicle --no-warnings --merge --interlace --colors 16 "${group[@]}" \
			-o "$made/interlaced-$i.gif" 2>/dev/null
		gifsicle --no-warnings --merge --delay 7 "${group[@]}" -O3 -o "$made/optimized-$i.gif" \
			2>/dev/null
	done
	echo "-- the same files merged into animations by gifsicle"
	find "$made" -name '*.gif' | sort | "$compare" -q - | tail -n 20
	find "$made" -name '*.gif' | sort | "$compare" -e - | tail -n 10
else
	echo "skipped: gifsicle is not installed (animations made of the files)"
fi
exit 0
fi
list=$(mktemp)
made=$(mktemp -d)
trap 'rm -rf "$list" "$made"' EXIT
# shellcheck disable=SC2086
find ${GIF_REAL_DIRS:-/usr/share /usr/lib} -xdev -type f -iname '*.gif' 2>/dev/null | sort >"$list"
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
	echo "skipped: no GIF files found"
	
if command -v gifsicle >/dev/null 2>&1; then
	mapfile -t files <"$list"
	for ((i = 0; i + 4 < ${#files[@]} && i < 2000; i += 5)); do
		group=("${files[@]:i:5}")
		gifsicle --no-warnings --merge "${group[@]}" -o "$made/merge-$i.gif" 2>/dev/null
		gifsicle --no-warnings --merge --interlace --colors 16 "${group[@]}" \
			-o "$made/interlaced-$i.gif" 2>/dev/null
		gifsicle --no-warnings --merge --delay 7 "${group[@]}" -O3 -o "$made/optimized-$i.gif" \
			2>/dev/null
	done
	echo "-- the same files merged into animations by gifsicle"
	find "$made" -name '*.gif' | sort | "$compare" -q - | tail -n 20
	find "$made" -name '*.gif' | sort | "$compare" -e - | tail -n 10
else
	echo "skipped: gifsicle is not installed (animations made of the files)"
fi
exit 0
fi
"$compare" -q - <"$list" | tail -n 20
"$compare" -t 40 - <"$list" | tail -n 10
"$compare" -e - <"$list" | tail -n 10
"$compare" -p "$TRANSKIT" - <"$list" | tail -n 10

if command -v gifsicle >/dev/null 2>&1; then
	mapfile -t files <"$list"
	for ((i = 0; i + 4 < ${#files[@]} && i < 2000; i += 5)); do
		group=("${files[@]:i:5}")
		gifsicle --no-warnings --merge "${group[@]}" -o "$made/merge-$i.gif" 2>/dev/null
		gifsicle --no-warnings --merge --interlace --colors 16 "${group[@]}" \
			-o "$made/interlaced-$i.gif" 2>/dev/null
		gifsicle --no-warnings --merge --delay 7 "${group[@]}" -O3 -o "$made/optimized-$i.gif" \
			2>/dev/null
	done
	echo "-- the same files merged into animations by gifsicle"
	find "$made" -name '*.gif' | sort | "$compare" -q - | tail -n 20
	find "$made" -name '*.gif' | sort | "$compare" -e - | tail -n 10
else
	echo "skipped: gifsicle is not installed (animations made of the files)"
fi
exit 0
