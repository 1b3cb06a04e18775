#!/usr/bin/env bash
# The XPM add-on on the XPM files that installed Debian packages ship (icon
# sets, window-manager themes, games; see tools/xpm-real-packages.txt):
# xpm-compare checks every file against libXpm and times both, then the
# host reads each file and must give the bytes of the in-process reading.
# Some PNG pictures of the same packages go through ImageMagick as well.
# Set XPM_REAL_TRUNCATE=1 to read every prefix of every file as well, and
# XPM_REAL_MUTATIONS=N to read N altered copies of each.
# Without such files (or without xpm-compare) it says so and stops.
set -euo pipefail
compare="$BUILD/bin/xpm-compare"
if [ ! -x "$compare" ]; then
	echo "xpm-compare not built (libXpm missing); skipped"
	exit 0
fi
work="$BENCH_DATA/xpm-real"
rm -rf "$work"
mkdir -p "$work/gz" "$work/ours" "$work/host"
list="$work/files.txt"
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r package; do
	case "$package" in ''|'#'*) continue ;; esac
	dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
		|| missing+=("$package")
done <"$here/xpm-real-packages.txt"
[ ${#missing[@]} -eq 0 ] || echo "not installed (fewer files): ${missing[*]}"
find /usr/share /usr/lib -name '*.xpm' -print0 2>/dev/null | xargs -0 -r realpath | sort -u >"$list"
n=0
while IFS= read -r -d '' gz; do
	n=$((n + 1))
	gunzip -c "$gz" >"$work/gz/$n-$(basename "$gz" .gz)" 2>/dev/null || true
done < <(find /usr/share /usr/lib -name '*.xpm.gz' -print0 2>/dev/null)
find "$work/gz" -name '*.xpm' >>"$list"
# Pictures of other formats from the same packages, through ImageMagick:
# as XPM written by another program, and as bitmap streams for our writer
# (many colours, partial alpha). XPM_REAL_PICTURES sets how many.
if command -v convert-im6.q16 >/dev/null; then
	mkdir -p "$work/im"
	n=0
	while IFS= read -r picture; do
		n=$((n + 1))
		convert-im6.q16 "$picture[0]" "$work/im/$n.xpm" 2>/dev/null && echo "$work/im/$n.xpm"
		python3 "$here/image-to-bits.py" "$picture" "$work/im/$n.bits" 2>/dev/null \
			&& echo "$work/im/$n.bits"
	done < <(find /usr/share -name '*.png' -size +1k 2>/dev/null | sort \
		| awk -v count="${XPM_REAL_PICTURES:-200}" 'NR % 7 == 0 && n++ < count') >>"$list"
fi
if [ ! -s "$list" ]; then
	echo "no XPM files installed; skipped"
	exit 0
fi
options=(-d "$work/ours")
[ "${XPM_REAL_TRUNCATE:-0}" = 1 ] && options+=(-t)
[ "${XPM_REAL_MUTATIONS:-0}" != 0 ] && options+=(-m "$XPM_REAL_MUTATIONS")
status=0
"$compare" "${options[@]}" - <"$list" || status=1

# The same files through the host, the add-on module and the file streams.
number=0
checked=0
differ=0
while IFS= read -r file; do
	number=$((number + 1))
	case "$file" in *.bits) continue ;; esac
	checked=$((checked + 1))
	out="$work/host/$number.bits"
	if "$TRANSKIT" translate --to bits "$file" "$out" >/dev/null 2>&1; then
		if [ "$(cat "$work/ours/$number.status")" != 00000000 ] \
			|| ! cmp -s "$out" "$work/ours/$number.bits"; then
			echo "FAULT     $file: the host's reading differs"
			differ=$((differ + 1))
		fi
	elif [ "$(cat "$work/ours/$number.status")" = 00000000 ]; then
		echo "FAULT     $file: the host fails where the add-on reads it"
		differ=$((differ + 1))
	fi
done <"$list"
echo "host readings: $checked files, differing $differ"
[ "$differ" = 0 ] || status=1
exit "$status"
