#!/usr/bin/env bash
# The chained route's memory: 'transkit translate --to png' of the 4096 x 4096
# GIF of the GIF benches goes GIF -> 'bits' (Wicket, which holds its canvas)
# -> PNG (Bramble). The bitmap between the two passes through the roster's
# spool stream, which moves a stream past 8 MiB to an unnamed temporary file
# (TMPDIR, else /tmp), so the route should cost no more than Wicket alone.
# Each row: seconds (best of runs) and peak resident memory (the process's
# VmHWM, as /usr/bin/time reports it); the goal line compares the chained
# route's peak with the canvas (4 bytes a pixel) + 10 %. netpbm's
# 'giftopnm | pnmtopng' (the larger peak of the two) and Pillow are shown
# beside it when installed.
# Measured when the spool stream came in: before it the bitmap between the
# two add-ons was a second copy in memory, 132 MiB peak for the 64 MiB
# canvas; with it 68.6 MiB (the canvas, the libraries and giflib's state),
# the same as GIF -> 'bits' alone. The price is the write into the page
# cache: 0.86-1.0 s against 0.68-0.79 s before on an ext4 /tmp of a virtual
# machine, and no difference with TMPDIR on tmpfs (/dev/shm), where the
# bitmap lies in shared memory instead. PNG -> GIF went from 70.5 MiB to
# 12.9 MiB, at the same speed.
# env: BUILD, TRANSKIT, TRANSKIT_ADDONS, BENCH_DATA; CHAIN_BENCH_RUNS (best of, 3)
set -euo pipefail
runs=${CHAIN_BENCH_RUNS:-3}
data="$BENCH_DATA/png"
mkdir -p "$data"
gif="$data/big.gif"
if [ ! -e "$gif" ] || [ "$BUILD/bin/gif_decode_inputs" -nt "$gif" ]; then
	"$BUILD/bin/gif_decode_inputs" "$data" >/dev/null
fi
timer=/usr/bin/time
if [ ! -x "$timer" ]; then
	echo "skipped: /usr/bin/time (package 'time') is needed for peak memory"
	exit 0
fi

memory_file=$(mktemp)
out=$(mktemp -d)
trap 'rm -rf "$memory_file" "$out"' EXIT
# measure COMMAND...: best (seconds, best of $runs) and rss (peak KB).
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
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
row() { printf "%-40s %9s %9s\n" "$1" "$2" "$(mib "$3")"; }

"$TRANSKIT" translate --to bits "$gif" "$out/big.bits" >/dev/null
canvas=$(( ($(stat -c %s "$out/big.bits") - 32) / 1024 ))
printf "%-40s %9s %9s\n" "4096x4096 GIF, canvas $(mib "$canvas") MiB" seconds "peak MiB"
measure "$TRANSKIT" list
row "transkit list (the process alone)" "$best" "$rss"
measure "$TRANSKIT" translate --to bits "$gif" "$out/alone.bits"
row "GIF -> bits (Wicket alone)" "$best" "$rss"
alone_m=$rss
measure "$TRANSKIT" translate --from bits --to png "$out/big.bits" "$out/bits.png"
row "bits file -> PNG (Bramble alone)" "$best" "$rss"
measure "$TRANSKIT" translate --to png "$gif" "$out/chained.png"
row "GIF -> PNG (chained)" "$best" "$rss"
chained_t=$best; chained_m=$rss
cmp -s "$out/bits.png" "$out/chained.png" || echo "the chained PNG differs from the two steps!"
# The temporary file in a directory of the memory file system: the bitmap
# then lies in shared memory, outside the process but not outside RAM.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
	measure env TMPDIR=/dev/shm "$TRANSKIT" translate --to png "$gif" "$out/shm.png"
	row "GIF -> PNG (chained, TMPDIR=/dev/shm)" "$best" "$rss"
fi
# The other way, Bramble holding its rows and Wicket reading the bitmap.
measure "$TRANSKIT" translate --to gif "$out/chained.png" "$out/back.gif"
row "PNG -> GIF (chained)" "$best" "$rss"
if command -v giftopnm >/dev/null && command -v pnmtopng >/dev/null; then
	measure bash -c 'giftopnm "$1" | pnmtopng >"$2"' - "$gif" "$out/netpbm.png"
	row "giftopnm | pnmtopng" "$best" "$rss"
else
	echo "netpbm skipped: giftopnm/pnmtopng (netpbm) not found"
fi
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
	measure /usr/bin/python3 -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).save(sys.argv[2])' "$gif" "$out/pillow.png"
	row "Pillow" "$best" "$rss"
else
	echo "Pillow skipped: /usr/bin/python3 with PIL (python3-pil) not found"
fi
limit=$(awk -v c="$canvas" 'BEGIN { printf "%d", c * 1.1 }')
echo
echo "GIF -> PNG peak $(mib "$chained_m") MiB in ${chained_t} s for a $(mib "$canvas") MiB canvas" \
	"($(awk -v a="$chained_m" -v c="$canvas" 'BEGIN { printf "%.2f", a / c }') x the canvas;" \
	"goal <= $(mib "$limit") MiB); GIF -> bits alone $(mib "$alone_m") MiB"
