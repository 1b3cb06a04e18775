#!/usr/bin/env bash
# The PNG add-on's default (compression=1) beside libpng writing the same
# rows with zlib's level 1 (the add-on's default before it took zlib's
# run-length matching for filtered rows) and level 6, Pillow's default save
# and ImageMagick's, in one run: photographs (python3-skimage's, its JPEGs
# decoded by Pillow first), a batch of icons (Adwaita's PNGs) and the
# 4096 x 4096 256-colour picture of the GIF benches. Sizes in bytes; times
# are the best of PNG_LEVEL_RUNS (5) in one process for the add-on and
# libpng (encoding alone, from a bitmap in memory), Pillow's save to memory,
# and ImageMagick's whole 'convert' process (reading included).
# Goals: the default within 1.03 x zlib level 6's size on photographs, no
# slower than zlib level 1; icon batches no slower than before.
# env: BUILD, TRANSKIT, BENCH_DATA; PNG_LEVEL_RUNS; PNG_LEVEL_ICONS (200)
set -euo pipefail
runs=${PNG_LEVEL_RUNS:-5}
icons=${PNG_LEVEL_ICONS:-200}
data="$BENCH_DATA/png-levels"
mkdir -p "$data"
python=/usr/bin/python3
photos=/usr/lib/python3/dist-packages/skimage/data
if [ ! -d "$photos" ] || ! "$python" -c 'import PIL' 2>/dev/null; then
	echo "skipped: the photographs of python3-skimage and Pillow (python3-pil) are needed"
	exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=()
for name in astronaut chelsea coffee motorcycle_left camera; do
	[ -e "$photos/$name.png" ] && inputs+=("$photos/$name.png")
done
for name in hubble_deep_field retina rocket; do
	[ -e "$photos/$name.jpg" ] || continue
	"$python" -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2])' "$photos/$name.jpg" "$work/$name.png"
	inputs+=("$work/$name.png")
done

echo "Photographs: the add-on's default against libpng at zlib levels 1 and 6"
"$BUILD/bin/png-level-bench" -r "$runs" "${inputs[@]}"
echo
echo "Photographs: Pillow (level 6) and ImageMagick, bytes and ms"
printf "%-22s %10s %9s %10s %9s\n" file Pillow "ms" ImageMagick "ms"
for input in "${inputs[@]}"; do
	pillow=$("$python" -c 'import io, sys, time
from PIL import Image
image = Image.open(sys.argv[1]); image.load()
best = 1e9
for _ in range(int(sys.argv[2])):
    out = io.BytesIO(); start = time.perf_counter(); image.save(out, "PNG")
    best = min(best, time.perf_counter() - start)
print(len(out.getvalue()), "%.2f" % (best * 1000))' "$input" "$runs")
	magick="- -"
	if [ -x /usr/bin/convert ] && /usr/bin/convert -version 2>/dev/null | grep -q ImageMagick; then
		best=""
		for _ in $(seq "$runs"); do
			start=$EPOCHREALTIME
			/usr/bin/convert "$input" -strip "$work/magick.png"
			end=$EPOCHREALTIME
			ms=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) * 1000 }')
			if [ -z "$best" ] || awk -v s="$ms" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$ms; fi
		done
		magick="$(stat -c %s "$work/magick.png") $best"
	fi
	# shellcheck disable=SC2086
	printf "%-22s %10s %9s %10s %9s\n" "$(basename "$input")" $pillow $magick
done

echo
echo "Icons: $icons of Adwaita's PNGs as one batch"
mapfile -t batch < <(find /usr/share/icons/Adwaita -name '*.png' 2>/dev/null | sort | head -n "$icons")
if [ ${#batch[@]} -gt 0 ]; then
	"$BUILD/bin/png-level-bench" -r "$runs" -b "${batch[@]}"
else
	echo "skipped: no PNG under /usr/share/icons/Adwaita (adwaita-icon-theme)"
fi

echo
echo "The 256-colour 4096 x 4096 picture (a palette PNG: unfiltered, level 1 as before)"
if [ ! -e "$data/big.gif" ] || [ "$BUILD/bin/gif_decode_inputs" -nt "$data/big.gif" ]; then
	"$BUILD/bin/gif_decode_inputs" "$data" >/dev/null
fi
"$TRANSKIT" translate --to png "$data/big.gif" "$work/big.png" >/dev/null
"$BUILD/bin/png-level-bench" -r 2 "$work/big.png"
