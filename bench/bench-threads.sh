#!/usr/bin/env bash
# The Best palette's threads, in one run: a 1 Mpx photo (the astronaut of
# python3-skimage scaled up where ImageMagick and the package are there, else
# a deterministic photo-like picture) encoded by translate on one core
# (taskset) and on every core, with OpenMP's waiting threads asleep (as
# transkit has them) and spinning (OMP_WAIT_POLICY=active, as before): wall
# and CPU seconds, the least of five runs each, and the CPU against one
# thread's; then the most threads convert -j 1, 3 and 8 ran at once over
# twelve photos, counted by the tests' preloaded pthread_create wrapper.
# env: BUILD, TRANSKIT, BENCH_DATA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work="$BENCH_DATA/threads"
mkdir -p "$work/photos" "$work/out" "$work/config"
export XDG_CONFIG_HOME="$work/config"
astronaut=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
photo="$work/photo.bits"
if [ ! -f "$photo" ]; then
	if [ -f "$astronaut" ] && command -v convert-im6.q16 >/dev/null; then
		convert-im6.q16 "$astronaut" -resize 1024x1024 "$work/photo.png"
		/usr/bin/python3 "$here/image-to-bits.py" "$work/photo.png" "$photo"
	else
		"$BUILD/bin/gif_encode_bench" make-input "$work/photo" 1024 1024
	fi
fi
if [ ! -x /usr/bin/time ]; then
	echo "/usr/bin/time missing; skipped"
	exit 0
fi

# "wall cpu" of the least of five runs of a command (each figure its least).
measure() {
	local i wall=999 cpu=999 line
	for i in 1 2 3 4 5; do
		line=$(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -1)
		wall=$(echo "$line $wall" | awk '{ print ($1 < $4 ? $1 : $4) }')
		cpu=$(echo "$line $cpu" | awk '{ c = $2 + $3; print (c < $4 ? c : $4) }')
	done
	echo "$wall $cpu"
}

cores=$(nproc)
encode=("$TRANSKIT" translate --to gif --set palette=best "$photo" "$work/out/photo.gif")
read -r one_wall one_cpu < <(measure taskset -c 0 "${encode[@]}")
echo "Best palette, 1 Mpx photo, translate (least of 5 runs; $cores cores):"
printf '  %-34s %6s s wall %6s s CPU\n' "1 core" "$one_wall" "$one_cpu"
for policy in passive active; do
	read -r wall cpu < <(OMP_WAIT_POLICY=$policy measure "${encode[@]}")
	printf '  %-34s %6s s wall %6s s CPU  %.2fx one thread'"'"'s CPU%s\n' \
		"$cores cores, OpenMP waits $policy" "$wall" "$cpu" \
		"$(echo "$cpu $one_cpu" | awk '{ print $1 / $2 }')" \
		"$([ "$policy" = passive ] && echo ' (goal <= 1.2)' || echo '')"
done

# Best dithers in libimagequant's remapping (the other palettes' dithering
# is timed by gif_encode_bench, bench-gif-encode.sh).
read -r dither_wall dither_cpu < <(measure taskset -c 0 "${encode[@]:0:6}" --set dither=true \
	"$photo" "$work/out/dithered.gif")
printf '  %-34s %6s s wall %6s s CPU  %.2fx undithered (goal <= 1.5)\n' "1 core, dithered" \
	"$dither_wall" "$dither_cpu" "$(echo "$dither_wall $one_wall" | awk '{ print $1 / $2 }')"

preload="$BUILD/tests/anim/preload/ThreadPeak.so"
if [ ! -f "$preload" ]; then
	echo "thread counts: $preload not built; skipped"
	exit 0
fi
for i in $(seq 0 11); do
	[ -f "$work/photos/p$i.bits" ] || cp "$photo" "$work/photos/p$i.bits"
done
echo "convert --set palette=best over 12 such photos:"
for jobs in 1 3 8; do
	rm -rf "$work/out/convert"
	start=$(date +%s.%N)
	LD_PRELOAD="$preload" THREAD_PEAK_FILE="$work/peak" "$TRANSKIT" convert --to gif \
		--set palette=best -j "$jobs" -o "$work/out/convert" "$work/photos" 2>/dev/null
	end=$(date +%s.%N)
	printf '  -j %-2s %6.2f s, at most %s threads at once (goal <= %s)\n' "$jobs" \
		"$(echo "$start $end" | awk '{ print $2 - $1 }')" "$(cat "$work/peak")" "$((jobs + 2))"
done
