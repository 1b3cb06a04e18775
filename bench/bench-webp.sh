#!/usr/bin/env bash
# GIF to animated WebP: Willow (through transkit translate --to webp) beside
# libwebp's gif2webp on every animated GIF installed under /usr/share,
# /usr/lib and /usr/libexec, with the project's own animated samples.
# Lossless (gif2webp's default) and lossy at quality 75 (gif2webp -lossy
# -q 75): total bytes and seconds of each, and whether what a viewer shows
# of each WebP (tests/webp/pillow_timeline.py: pictures, timing, plays) is
# what it shows of the GIF.
# env: TRANSKIT, TRANSKIT_ADDONS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
timeline="$root/tests/webp/pillow_timeline.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v gif2webp >/dev/null || { echo "gif2webp is not installed (Debian webp)"; exit 0; }
{
	find /usr/share /usr/lib /usr/libexec -name '*.gif' -type f 2>/dev/null
	echo "$root/samples/animated.gif"
	ls "$root"/tests/fixtures/gif/*.gif
} | xargs -r realpath | sort -u >"$work/all.txt"
# The animations among them: more than one frame, as Pillow reads them.
/usr/bin/python3 - "$work/all.txt" >"$work/files.txt" <<'PY'
import sys
from PIL import Image
for path in open(sys.argv[1]).read().split("\n"):
    try:
        if path and getattr(Image.open(path), "n_frames", 1) > 1:
            print(path)
    except Exception:
        pass
PY
now() { date +%s.%N; }
for mode in lossless lossy; do
	if [ $mode = lossless ]; then
		peer=()
		ours=(--set lossless=true)
	else
		peer=(-lossy -q 75)
		ours=(--set lossless=false --set quality=75)
	fi
	peerBytes=0 oursBytes=0 peerTime=0 oursTime=0 same=0 peerSame=0 count=0
	while IFS= read -r gif; do
		count=$((count + 1))
		start=$(now)
		gif2webp -quiet "${peer[@]}" "$gif" -o "$work/peer.webp"
		middle=$(now)
		"$TRANSKIT" translate --to webp "${ours[@]}" "$gif" "$work/ours.webp"
		end=$(now)
		peerTime=$(echo "$peerTime + $middle - $start" | bc)
		oursTime=$(echo "$oursTime + $end - $middle" | bc)
		peerBytes=$((peerBytes + $(stat -c %s "$work/peer.webp")))
		oursBytes=$((oursBytes + $(stat -c %s "$work/ours.webp")))
		if [ $mode = lossless ]; then
			/usr/bin/python3 "$timeline" "$gif" >"$work/gif.txt"
			/usr/bin/python3 "$timeline" "$work/ours.webp" 2>/dev/null | cmp -s - "$work/gif.txt" \
				&& same=$((same + 1))
			/usr/bin/python3 "$timeline" "$work/peer.webp" 2>/dev/null | cmp -s - "$work/gif.txt" \
				&& peerSame=$((peerSame + 1))
		fi
	done <"$work/files.txt"
	printf '%s: %d animations; Willow %d bytes %.3f s, gif2webp %d bytes %.3f s (size ratio %.3f, time ratio %.2f)\n' \
		$mode $count $oursBytes "$oursTime" $peerBytes "$peerTime" \
		"$(echo "$oursBytes / $peerBytes" | bc -l)" "$(echo "$oursTime / $peerTime" | bc -l)"
	if [ $mode = lossless ]; then
		echo "lossless: Pillow shows the GIF's pictures, timing and plays in $same of $count of Willow's, $peerSame of gif2webp's"
	fi
done
