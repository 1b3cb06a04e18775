#!/usr/bin/env bash
# XPM code lookup under attack: a 1024 x 1024 XPM with 65,536 colours of 6
# characters per pixel whose codes all fall into one slot of a multiplicative
# hash table, against the same-size file with random codes (goal: within 2x),
# side by side with libXpm; and the writer's colour collection under the
# same kind of attack. Best of 5.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data="$BENCH_DATA/xpm"
mkdir -p "$data"
for kind in collide random; do
	[ -s "$data/codes-$kind.xpm" ] \
		|| python3 "$here/xpm-gen.py" "$kind" "$data/codes-$kind.xpm" 1024 1024 65536 6
done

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

echo "-- reading 1024x1024, 65536 colours, cpp 6 ($(stat -c %s "$data/codes-collide.xpm") bytes)"
tr=$(best "$TRANSKIT" translate --to bits "$data/codes-random.xpm" "$data/out.bits")
tc=$(best "$TRANSKIT" translate --to bits "$data/codes-collide.xpm" "$data/out.bits")
echo "transkit    random codes: ${tr}s   one-slot codes: ${tc}s   ratio $(ratio "$tc" "$tr") (goal <= 2)"
if [ -x "$BUILD/bin/xpm-libxpm-decode" ]; then
	lr=$(best "$BUILD/bin/xpm-libxpm-decode" "$data/codes-random.xpm")
	lc=$(best "$BUILD/bin/xpm-libxpm-decode" "$data/codes-collide.xpm")
	echo "libXpm      random codes: ${lr}s   one-slot codes: ${lc}s"
else
	echo "libXpm      skipped (xpm-libxpm-decode not built)"
fi

# Writing: a 1024 x 1024 bitmap of distinct pixel values chosen to crowd one
# stretch of a fixed-multiplier hash table, against one of spread values
# (goal: within 2x).
for kind in crowd random; do
	[ -s "$data/values-$kind.bits" ] \
		|| "$BUILD/bin/xpm-crowding-bits" 1024 "$kind" >"$data/values-$kind.bits"
done
echo "-- writing 1024x1024, 1048576 distinct colours"
wr=$(best "$TRANSKIT" translate --to xpm "$data/values-random.bits" "$data/out.xpm")
wc=$(best "$TRANSKIT" translate --to xpm "$data/values-crowd.bits" "$data/out.xpm")
echo "transkit    spread values: ${wr}s   crowding values: ${wc}s   ratio $(ratio "$wc" "$wr") (goal <= 2)"
