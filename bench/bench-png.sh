#!/usr/bin/env bash
# GIF to PNG side by side, on the 4096 x 4096 256-colour picture of the GIF
# benches: transkit (GIF add-on to 'bits', PNG add-on to PNG), netpbm's
# 'giftopnm | pnmtopng' and Pillow (each skipped when missing; install them
# with 'apt-get install --no-install-recommends $(cat bench/png-packages.txt)').
# Then the PNG add-on alone writing that canvas from a 'bits' file, and
# reading the PNG back. Each row: seconds (best of runs), peak memory, output
# size and PNG colour type.
# Goals: transkit faster than netpbm and Pillow (each at its default
# settings); the PNG writer's peak within the canvas + 10 %.
# env: BUILD, TRANSKIT, TRANSKIT_ADDONS, BENCH_DATA; PNG_BENCH_RUNS (best of, 3)
set -euo pipefail
runs=${PNG_BENCH_RUNS:-3}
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
python=/usr/bin/python3
have_pil=false
if [ -x "$python" ] && "$python" -c 'import PIL' 2>/dev/null; then have_pil=true; fi
have_netpbm=false
if command -v giftopnm >/dev/null && command -v pnmtopng >/dev/null; then have_netpbm=true; fi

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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
colour_type() {
	case $(od -An -tu1 -j25 -N1 "$1" | tr -d ' ') in
		0) echo grey ;; 2) echo rgb ;; 3) echo palette ;; 4) echo grey+alpha ;; 6) echo rgba ;;
		*) echo "?" ;;
	esac
}
printf "%-24s %9s %9s %11s %s\n" "GIF 4096x4096 -> PNG" seconds "peak MB" bytes "colour type"
row() {
	printf "%-24s %9s %9.1f %11s %s\n" "$1" "$2" "$(awk -v k="$3" 'BEGIN { print k / 1024 }')" \
		"$(stat -c %s "$4")" "$(colour_type "$4")"
}

measure "$TRANSKIT" translate --to png "$gif" "$out/transkit.png"
ours_t=$best; ours_m=$rss
row "transkit" "$ours_t" "$ours_m" "$out/transkit.png"
summary="transkit GIF -> PNG: ${ours_t} s, peak $((ours_m / 1024)) MB"
# The same at zlib's level 6, Pillow's default (transkit's is 1).
measure "$TRANSKIT" translate --set compression=6 --to png "$gif" "$out/transkit6.png"
row "transkit compression=6" "$best" "$rss" "$out/transkit6.png"
if $have_netpbm; then
	measure bash -c 'giftopnm "$1" | pnmtopng >"$2"' - "$gif" "$out/netpbm.png"
	row "giftopnm | pnmtopng" "$best" "$rss" "$out/netpbm.png"
	summary="$summary; netpbm/transkit $(ratio "$best" "$ours_t")"
fi
if $have_pil; then
	measure "$python" -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).save(sys.argv[2])' "$gif" "$out/pillow.png"
	row "Pillow" "$best" "$rss" "$out/pillow.png"
	summary="$summary; Pillow/transkit $(ratio "$best" "$ours_t")"
fi
summary="$summary (goal > 1)"

# The PNG add-on alone: the canvas from a bits file to PNG and back.
"$TRANSKIT" translate --to bits "$gif" "$out/big.bits" >/dev/null
canvas=$(( $(stat -c %s "$out/big.bits") / 1024 ))
measure "$TRANSKIT" translate --from bits --to png "$out/big.bits" "$out/bits.png"
write_t=$best; write_m=$rss
row "bits -> PNG (Bramble)" "$write_t" "$write_m" "$out/bits.png"
# With the canvas in memory (standard input is read whole): the writer's
# own memory on top of it.
measure bash -c '"$1" translate --from bits --to png - "$3" <"$2"' - "$TRANSKIT" \
	"$out/big.bits" "$out/stdin.png"
memory_t=$best; memory_m=$rss
row "bits in memory -> PNG" "$memory_t" "$memory_m" "$out/stdin.png"
measure "$TRANSKIT" translate --to bits "$out/bits.png" "$out/back.bits"
printf "%-24s %9s %9.1f\n" "PNG -> bits (Bramble)" "$best" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
cmp -s "$out/big.bits" "$out/back.bits" || echo "PNG read back differs from the canvas!"
limit=$(awk -v c="$canvas" 'BEGIN { printf "%d", c * 1.1 }')
echo
echo "$summary"
echo "bits -> PNG peak $((write_m / 1024)) MB from a file, $((memory_m / 1024)) MB with the canvas in memory, for a $((canvas / 1024)) MB canvas (goal <= $((limit / 1024)) MB)"
$have_netpbm || echo "netpbm skipped: giftopnm/pnmtopng (netpbm) not found"
$have_pil || echo "Pillow skipped: $python with PIL (python3-pil) not found"
