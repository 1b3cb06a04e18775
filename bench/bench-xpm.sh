#!/usr/bin/env bash
# XPM reading and writing speed. Reading: a 2048 x 2048 XPM with cpp 2 and
# 4096 colours against the same with 16 colours (goal: within 1.5x), side by
# side with libXpm, Pillow and ImageMagick (Pillow reads only cpp 1 with at
# most 256 colours, so it gets a 16-colour cpp 1 image, also read by us).
# Writing: a 2048 x 2048 bitmap with
# 60,000 distinct colours against one with 64 (goal: within 3x). Best of 5.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data="$BENCH_DATA/xpm"
mkdir -p "$data"
gen() {   # kind file colours [cpp]
	[ -s "$data/$2" ] || python3 "$here/xpm-gen.py" "$1" "$data/$2" 2048 2048 "${@:3}"
}
gen xpm read-16.xpm 16
gen xpm read-16-cpp1.xpm 16 1
gen xpm read-4096.xpm 4096
gen bits write-64.bits 64
gen bits write-60000.bits 60000

best() {   # command... ; prints the best wall time of 5 runs in seconds
	local best="" t start end
	for _ in 1 2 3 4 5; do
		start=$(date +%s.%N)
		"$@" >/dev/null 2>&1 || { echo "failed"; return; }
		end=$(date +%s.%N)
		t=$(echo "$end - $start" | bc -l)
		if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
	done
	printf '%.3f' "$best"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }

echo "-- reading 2048x2048, cpp 2"
r16=$(best "$TRANSKIT" translate --to bits "$data/read-16.xpm" "$data/out.bits")
r4096=$(best "$TRANSKIT" translate --to bits "$data/read-4096.xpm" "$data/out.bits")
echo "transkit    16 colours: ${r16}s   4096 colours: ${r4096}s   ratio $(ratio "$r4096" "$r16") (goal <= 1.5)"
if [ -x "$BUILD/bin/xpm-libxpm-decode" ]; then
	l16=$(best "$BUILD/bin/xpm-libxpm-decode" "$data/read-16.xpm")
	l4096=$(best "$BUILD/bin/xpm-libxpm-decode" "$data/read-4096.xpm")
	echo "libXpm      16 colours: ${l16}s   4096 colours: ${l4096}s"
else
	echo "libXpm      skipped (xpm-libxpm-decode not built)"
fi
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
	pil() { /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGBA").tobytes()' "$1"; }
	p1=$(best pil "$data/read-16-cpp1.xpm")
	t1=$(best "$TRANSKIT" translate --to bits "$data/read-16-cpp1.xpm" "$data/out.bits")
	echo "Pillow      16 colours, cpp 1: ${p1}s   (transkit on the same file: ${t1}s)"
else
	echo "Pillow      skipped (python3-pil missing)"
fi
magick=""
for candidate in /usr/bin/convert-im6.q16 /usr/bin/magick; do
	[ -x "$candidate" ] && { magick=$candidate; break; }
done
if [ -n "$magick" ]; then
	m16=$(best "$magick" "$data/read-16.xpm" rgba:/dev/null)
	m4096=$(best "$magick" "$data/read-4096.xpm" rgba:/dev/null)
	echo "ImageMagick 16 colours: ${m16}s   4096 colours: ${m4096}s"
else
	echo "ImageMagick skipped (not installed)"
fi

echo "-- writing 2048x2048"
w64=$(best "$TRANSKIT" translate --to xpm "$data/write-64.bits" "$data/out.xpm")
w60000=$(best "$TRANSKIT" translate --to xpm "$data/write-60000.bits" "$data/out.xpm")
echo "transkit    64 colours: ${w64}s   60000 colours: ${w60000}s   ratio $(ratio "$w60000" "$w64") (goal <= 3)"
