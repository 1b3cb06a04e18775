#!/usr/bin/env bash
# GIF decoding side by side: transkit to 'bits' and to 'kmed', giflib's
# whole-file reader alone, and the peers a user would pick (Pillow and
# ImageMagick decoding to raw RGBA; each is skipped when missing).
# Inputs are generated deterministically into $BENCH_DATA/gif-decode.
# Goals for 'bits': within 1.25 x of giflib alone, faster than both peers,
# peak memory within giflib's images + one canvas + 10 %. With our own LZW
# decoder: 'bits' of the 4096 x 4096 images at most 0.8 x giflib alone and
# 1.0 x wuffs, the 200-frame animation to 'kmed' at most 0.9 x giflib and
# 1.0 x wuffs. wuffs, the fastest open GIF decoder, is a benchmark peer only:
# its single-file release and a driver that writes what transkit writes are
# built from ../shared/peers/wuffs beside the project when it is there, and
# skipped when not.
# env: BUILD, TRANSKIT, TRANSKIT_ADDONS, BENCH_DATA; GIF_BENCH_RUNS (best of, 3)
set -euo pipefail
runs=${GIF_BENCH_RUNS:-3}
data="$BENCH_DATA/gif-decode"
mkdir -p "$data"
if [ ! -e "$data/anim.gif" ] || [ "$BUILD/bin/gif_decode_inputs" -nt "$data/anim.gif" ]; then
	"$BUILD/bin/gif_decode_inputs" "$data"
fi

timer=/usr/bin/time
if [ ! -x "$timer" ]; then
	echo "skipped: /usr/bin/time (package 'time') is needed for peak memory"
	exit 0
fi
python=/usr/bin/python3
have_pil=false
if [ -x "$python" ] && "$python" -c 'import PIL' 2>/dev/null; then have_pil=true; fi
have_magick=false
if command -v convert >/dev/null 2>&1; then have_magick=true; fi
root=$(cd "$(dirname "$0")/.." && pwd)
peer="$root/../shared/peers/wuffs"
wuffs="$BUILD/peers/wuffs_gif"
have_wuffs=false
if [ -f "$peer/wuffs_gif.c" ] && command -v cc >/dev/null 2>&1; then
	if [ ! -x "$wuffs" ] || [ "$peer/wuffs_gif.c" -nt "$wuffs" ]; then
		mkdir -p "$BUILD/peers"
		(cd "$peer" && cc -O3 -march=native -DWUFFS_SRC='"wuffs-v0.4.c"' -o "$wuffs" wuffs_gif.c) \
			|| rm -f "$wuffs"
	fi
	[ -x "$wuffs" ] && have_wuffs=true
fi

pil_script='import sys
from PIL import Image, ImageSequence
with Image.open(sys.argv[1]) as image:
    for frame in ImageSequence.Iterator(image):
        frame.convert("RGBA").tobytes()'

# measure COMMAND...: sets best (seconds, best of $runs) and rss (peak KB).
memory_file=$(mktemp)
trap 'rm -f "$memory_file"' EXIT
measure() {
	best=""
	rss=0
	for _ in $(seq "$runs"); do
		local start=$EPOCHREALTIME
		"$timer" -f "%M" -o "$memory_file" "$@" >/dev/null 2>&1
		local end=$EPOCHREALTIME
		local seconds
		seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
		if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
			best=$seconds
		fi
		local peak
		peak=$(tail -n 1 "$memory_file")
		if [ "$peak" -gt "$rss" ]; then rss=$peak; fi
	done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf "%-20s %-16s %9s %10s\n" input decoder seconds "peak MB"
row() { printf "%-20s %-16s %9s %10.1f\n" "$1" "$2" "$3" "$(awk -v k="$4" 'BEGIN { print k / 1024 }')"; }

summary=""
for name in big big-interlaced anim; do
	gif="$data/$name.gif"
	measure "$BUILD/bin/gif_slurp_bench" "$gif"; slurp_t=$best; slurp_m=$rss
	row "$name.gif" "giflib slurp" "$slurp_t" "$slurp_m"
	measure "$TRANSKIT" translate --to bits "$gif" /dev/null; bits_t=$best; bits_m=$rss
	row "$name.gif" "transkit bits" "$bits_t" "$bits_m"
	measure "$TRANSKIT" translate --to kmed "$gif" /dev/null; kmed_t=$best; kmed_m=$rss
	row "$name.gif" "transkit kmed" "$kmed_t" "$kmed_m"
	# To a named file, which transkit writes through a temporary one thrown
	# away on a failure: the file is read once. Beside it the same bytes to
	# standard output redirected into a file, where it is read twice.
	measure "$TRANSKIT" translate --to kmed "$gif" "$data/once.kmed"; once_t=$best
	row "$name.gif" "kmed file, once" "$once_t" "$rss"
	measure sh -c '"$0" translate --to kmed "$1" - >"$2"' "$TRANSKIT" "$gif" "$data/twice.kmed"
	twice_t=$best
	row "$name.gif" "kmed file, twice" "$twice_t" "$rss"
	cmp -s "$data/once.kmed" "$data/twice.kmed" || echo "  (the two kmed files differ on $name.gif)"
	rm -f "$data/once.kmed" "$data/twice.kmed"
	pil_t=""; magick_t=""; wuffs_bits_t=""; wuffs_kmed_t=""
	if $have_wuffs; then
		measure "$wuffs" bits "$gif" /dev/null; wuffs_bits_t=$best
		row "$name.gif" "wuffs bits" "$wuffs_bits_t" "$rss"
		measure "$wuffs" kmed "$gif" /dev/null; wuffs_kmed_t=$best
		row "$name.gif" "wuffs kmed" "$wuffs_kmed_t" "$rss"
		# The peer must write what transkit writes for the times to compare.
		"$TRANSKIT" translate --to bits "$gif" "$data/transkit.bits" >/dev/null 2>&1
		"$wuffs" bits "$gif" "$data/wuffs.bits" >/dev/null 2>&1
		if ! cmp -s "$data/transkit.bits" "$data/wuffs.bits"; then
			echo "  (wuffs' bits differ from transkit's on $name.gif)"
		fi
		rm -f "$data/transkit.bits" "$data/wuffs.bits"
	fi
	if $have_pil; then
		measure "$python" -c "$pil_script" "$gif"; pil_t=$best
		row "$name.gif" "Pillow RGBA" "$pil_t" "$rss"
	fi
	if $have_magick; then
		measure convert "$gif" rgba:-; magick_t=$best
		row "$name.gif" "ImageMagick RGBA" "$magick_t" "$rss"
	fi

	# The goal's memory: giflib's process with its images, plus one canvas.
	size=$(head -c 10 "$gif" | od -An -tu2 -j6 -N4 | awk '{ print $1 * $2 * 4 / 1024 }')
	limit=$(awk -v s="$slurp_m" -v c="$size" 'BEGIN { printf "%d", (s + c) * 1.1 }')
	line="$name: bits/giflib $(ratio "$bits_t" "$slurp_t") (goal <= 1.25)"
	[ -n "$pil_t" ] && line="$line, Pillow/bits $(ratio "$pil_t" "$bits_t")"
	[ -n "$magick_t" ] && line="$line, ImageMagick/bits $(ratio "$magick_t" "$bits_t")"
	line="$line (goal > 1), peak $((bits_m / 1024)) MB of at most $((limit / 1024)) MB"
	line="$line, kmed/giflib $(ratio "$kmed_t" "$slurp_t")"
	line="$line, kmed to a file once/twice $(ratio "$once_t" "$twice_t")"
	if [ -n "$wuffs_bits_t" ]; then
		line="$line, bits/wuffs $(ratio "$bits_t" "$wuffs_bits_t"), kmed/wuffs $(ratio "$kmed_t" "$wuffs_kmed_t")"
	fi
	summary="$summary$line"$'\n'
done
echo
printf "%s" "$summary"
$have_pil || echo "Pillow skipped: $python with PIL (python3-pil) not found"
$have_magick || echo "ImageMagick skipped: convert (imagemagick) not found"
$have_wuffs || echo "wuffs skipped: its peer folder (../shared/peers/wuffs) or a C compiler not found"
echo "goals with our LZW decoder: big bits/giflib <= 0.8 and bits/wuffs <= 1.0;"
echo "  anim kmed/giflib <= 0.9 and kmed/wuffs <= 1.0"

# The real animated GIFs installed here (gdk-pixbuf-tests and the bench
# packages bring most): gif-compare's times of each decode, summed over the
# files of more than one image that both read. Goal: at most 0.8 x giflib.
compare="$BUILD/bin/gif-compare"
if [ -x "$compare" ]; then
	find /usr/share /usr/lib /usr/libexec -xdev -type f -iname '*.gif' 2>/dev/null | sort \
		| "$compare" - 2>/dev/null | awk '
		$1 == "match" && $0 !~ / frames=[01] / {
			for (i = 1; i <= NF; i++)
				if ($i ~ /^time=/) {
					split(substr($i, 6), t, "/"); bits += t[1]; kmed += t[2]; giflib += t[3]; n++
				}
		}
		END {
			if (n == 0) { print "real animated GIFs: none installed"; exit }
			printf "real animated GIFs (%d files): to bits %.1f ms, to kmed %.1f ms, giflib %.1f ms;", n, bits, kmed, giflib
			printf " bits/giflib %.2f, kmed/giflib %.2f (goal <= 0.8)\n", bits / giflib, kmed / giflib
		}'
else
	echo "real animated GIFs skipped: $compare is not built"
fi
