#!/usr/bin/env bash
# The PNG add-on on the PNG files that installed Debian packages ship under
# /usr/share and /usr/lib: each is read by Bramble.so and by libpng's
# simplified reader and the pixels compared (png-real-check). Files that
# differ are also read by ImageMagick, when installed, as a third opinion.
# env: BUILD
set -euo pipefail
check="$BUILD/bin/png-real-check"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find /usr/share /usr/lib -name '*.png' -type f -print0 2>/dev/null | xargs -0 -r realpath \
	| sort -u >"$work/files.txt"
"$check" "$BUILD/add-ons/Bramble.so" <"$work/files.txt" | tee "$work/report.txt"
if command -v convert-im6.q16 >/dev/null && grep -q ': pixels differ$' "$work/report.txt"; then
	agree=0
	total=0
	while IFS= read -r file; do
		total=$((total + 1))
		TRANSKIT_ADDONS="$BUILD/add-ons" "$BUILD/bin/transkit" translate --to bits "$file" \
			"$work/ours.bits" >/dev/null 2>&1 || continue
		convert-im6.q16 "$file" -depth 8 bgra:"$work/im.raw" 2>/dev/null || continue
		if tail -c +33 "$work/ours.bits" | cmp -s - "$work/im.raw"; then
			agree=$((agree + 1))
		fi
	done < <(sed -n 's/: pixels differ$//p' "$work/report.txt")
	echo "of the $total that differ from libpng's simplified reader, ImageMagick reads $agree as Bramble does"
fi
