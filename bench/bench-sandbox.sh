#!/usr/bin/env bash
# What the sandbox (--sandbox: the add-ons in confined worker processes)
# costs, each figure with and without it in one run:
#   - small files: convert -j N of 2,000+ icons (the samples, fixtures and
#     fuzz seeds, copied) to PNG, files per second;
#   - large images: the 4096 x 4096 GIF of the GIF benches to PNG, and a
#     2048 x 1536 photo-like picture to a Best-palette dithered GIF: seconds
#     (best of runs) and peak memory, both of the largest process and of the
#     whole run (host and workers together, from a memory cgroup, when this
#     runs as root on a machine that has one);
#   - one translate of a tiny GIF: the median of many runs, each way.
# Goals: small-file throughput >= 0.9 x; large images <= 1.03 x the time and
# <= 1.1 x the memory; a tiny translate <= 1 ms more. The outputs are
# compared too: every one must be the same byte for byte.
# env: BUILD, TRANSKIT, BENCH_DATA; SANDBOX_BENCH_RUNS (best of, 3),
# SANDBOX_JOBS (N, default the cores, at most 8), SANDBOX_ICON_COPIES (60),
# SANDBOX_ICON_RUNS (outside the cgroup, where there is one: twice the
# runs), SANDBOX_TINY_RUNS (200)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${SANDBOX_BENCH_RUNS:-3}
cores=$(nproc)
jobs=${SANDBOX_JOBS:-$((cores < 8 ? cores : 8))}
copies=${SANDBOX_ICON_COPIES:-60}
tiny_runs=${SANDBOX_TINY_RUNS:-200}
data="$BENCH_DATA/sandbox"
timer=/usr/bin/time
if [ ! -x "$timer" ]; then
	echo "skipped: /usr/bin/time (package 'time') is needed for peak memory"
	exit 0
fi
rm -rf "$data"
mkdir -p "$data/icons" "$data/out"
export XDG_CONFIG_HOME="$data/config"

# Inputs: the big GIF of the GIF benches, the photo, the icons.
big="$BENCH_DATA/png/big.gif"
if [ ! -e "$big" ]; then
	mkdir -p "$BENCH_DATA/png"
	"$BUILD/bin/gif_decode_inputs" "$BENCH_DATA/png" >/dev/null
fi
/usr/bin/python3 "$here/sandbox-photo.py" 2048 1536 "$data/photo.bits"
"$TRANSKIT" translate --to png "$data/photo.bits" "$data/photo.png"
n=0
for ((copy = 1; copy <= copies; copy++)); do
	for file in "$root"/samples/*.gif "$root"/samples/*.xpm "$root"/tests/fixtures/*/* \
		"$root"/fuzz/corpus/sorrel/*.xpm "$root"/fuzz/corpus/wicket/sample-*.gif; do
		n=$((n + 1))
		cp "$file" "$data/icons/$copy-${file##*/}"
	done
done

memory_file=$(mktemp)
trap 'rm -f "$memory_file"' EXIT
cgroups=/sys/fs/cgroup/memory
have_cgroup=false
if [ -w "$cgroups" ] && mkdir "$cgroups/transkit-bench-$$" 2>/dev/null; then
	rmdir "$cgroups/transkit-bench-$$"
	have_cgroup=true
fi
# measure COMMAND...: best (seconds, best of $runs), rss (peak KB of the
# largest process) and total (peak KB of all its processes, or 0).
measure() {
	best=""
	rss=0
	total=0
	for i in $(seq "$runs"); do
		local group="$cgroups/transkit-bench-$$-$i"
		local start end seconds peak
		if $have_cgroup; then
			mkdir "$group"
			start=$EPOCHREALTIME
			"$timer" -f "%M" -o "$memory_file" sh -c 'echo $$ >"$0/cgroup.procs"; exec "$@"' \
				"$group" "$@" >/dev/null 2>&1
			end=$EPOCHREALTIME
			peak=$(($(cat "$group/memory.max_usage_in_bytes") / 1024))
			# A worker transkit killed at its end without waiting may still
			# be going (its memory torn down) as transkit has exited.
			until rmdir "$group" 2>/dev/null; do sleep 0.01; done
			if [ "$peak" -gt "$total" ]; then total=$peak; fi
		else
			start=$EPOCHREALTIME
			"$timer" -f "%M" -o "$memory_file" "$@" >/dev/null 2>&1
			end=$EPOCHREALTIME
		fi
		seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
		if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
			best=$seconds
		fi
		peak=$(tail -n 1 "$memory_file")
		if [ "$peak" -gt "$rss" ]; then rss=$peak; fi
	done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { awk -v r="$1" -v g="$2" -v s="$3" 'BEGIN { print ((s == "<=" ? r <= g : r >= g) ? "holds" : "FAILS") }'; }
same() { cmp -s "$1" "$2" && echo same || echo DIFFERENT; }

printf "%-34s %9s %9s %10s %10s\n" "" seconds "files/s" "peak MB" "run MB"
row() {
	printf "%-34s %9s %9s %10s %10s\n" "$1" "$2" "$3" "$([ "$4" -gt 0 ] && mb "$4" || echo -)" \
		"$([ "$5" -gt 0 ] && mb "$5" || echo -)"
}
figures=()

# Small files.
measure "$TRANSKIT" convert --no-sandbox -j "$jobs" --to png -o "$data/out/icons-plain" "$data"/icons/*
plain_t=$best
row "$n icons, convert -j $jobs" "$best" "$(awk -v n="$n" -v s="$best" 'BEGIN { printf "%.0f", n / s }')" "$rss" "$total"
measure "$TRANSKIT" convert --sandbox -j "$jobs" --to png -o "$data/out/icons-sandboxed" "$data"/icons/*
row "  --sandbox" "$best" "$(awk -v n="$n" -v s="$best" 'BEGIN { printf "%.0f", n / s }')" "$rss" "$total"
r=$(ratio "$plain_t" "$best")
identical=$(diff -r "$data/out/icons-plain" "$data/out/icons-sandboxed" >/dev/null && echo same || echo DIFFERENT)
figures+=("small files: sandboxed throughput $r x unsandboxed (goal >= 0.9: $(verdict "$r" 0.9 ">=")), outputs $identical")
# The same outside any cgroup (its memory accounting slows the page faults
# of either run unevenly), the two ways alternating run by run, best of
# SANDBOX_ICON_RUNS (runs x 2) each.
if $have_cgroup; then
	icon_runs=${SANDBOX_ICON_RUNS:-$((runs * 2))}
	free_plain=""
	free_boxed=""
	for i in $(seq "$icon_runs"); do
		for mode in --no-sandbox --sandbox; do
			rm -rf "$data/out/icons-free"
			start=$EPOCHREALTIME
			"$TRANSKIT" convert "$mode" -j "$jobs" --to png -o "$data/out/icons-free" "$data"/icons/* \
				>/dev/null 2>&1
			end=$EPOCHREALTIME
			seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
			if [ "$mode" = --no-sandbox ]; then
				if [ -z "$free_plain" ] || awk -v s="$seconds" -v b="$free_plain" 'BEGIN { exit !(s < b) }'; then free_plain=$seconds; fi
			elif [ -z "$free_boxed" ] || awk -v s="$seconds" -v b="$free_boxed" 'BEGIN { exit !(s < b) }'; then
				free_boxed=$seconds
			fi
		done
	done
	row "  outside a cgroup" "$free_plain" "$(awk -v n="$n" -v s="$free_plain" 'BEGIN { printf "%.0f", n / s }')" 0 0
	row "  --sandbox outside a cgroup" "$free_boxed" "$(awk -v n="$n" -v s="$free_boxed" 'BEGIN { printf "%.0f", n / s }')" 0 0
	r=$(ratio "$free_plain" "$free_boxed")
	figures+=("small files outside a cgroup: sandboxed throughput $r x unsandboxed (goal >= 0.9: $(verdict "$r" 0.9 ">="))")
fi

# Large images: each way, time and memory.
large() {
	local name=$1
	shift
	measure "$TRANSKIT" translate --no-sandbox "$@" "$data/out/$name-plain"
	local t=$best m=$rss all=$total
	row "$name" "$best" "" "$rss" "$total"
	measure "$TRANSKIT" translate --sandbox "$@" "$data/out/$name-sandboxed"
	row "  --sandbox" "$best" "" "$rss" "$total"
	local rt rm
	rt=$(ratio "$best" "$t")
	# The whole run's memory where a cgroup measured it, else the largest
	# process's.
	if [ "$total" -gt 0 ]; then rm=$(ratio "$total" "$all"); else rm=$(ratio "$rss" "$m"); fi
	figures+=("$name: sandboxed time $rt x (goal <= 1.03: $(verdict "$rt" 1.03 "<=")), memory $rm x (goal <= 1.1: $(verdict "$rm" 1.1 "<=")), outputs $(same "$data/out/$name-plain" "$data/out/$name-sandboxed")")
}
large "GIF 4096x4096 -> PNG" --to png "$big"
large "photo 2048x1536 -> Best GIF" --to gif --set palette=best --set dither=true "$data/photo.png"

# One translate of a tiny file, alternating, the median of each.
tiny=$(/usr/bin/python3 - "$TRANSKIT" "$root/samples/plain.gif" "$data/out" "$tiny_runs" <<'PY'
import statistics, subprocess, sys, time
transkit, source, out, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
times = {"--no-sandbox": [], "--sandbox": []}
for i in range(runs):
    for mode in times:
        start = time.perf_counter()
        subprocess.run([transkit, "translate", mode, "--to", "png", source, f"{out}/tiny{mode}.png"],
                       check=True)
        times[mode].append(time.perf_counter() - start)
plain = statistics.median(times["--no-sandbox"]) * 1000
boxed = statistics.median(times["--sandbox"]) * 1000
print(f"{plain:.2f} {boxed:.2f} {boxed - plain:.2f}")
PY
)
read -r tiny_plain tiny_boxed tiny_more <<<"$tiny"
printf "%-34s %9s\n" "tiny GIF -> PNG, median ms" "$tiny_plain" "  --sandbox" "$tiny_boxed"
figures+=("tiny translate: sandboxed $tiny_more ms more (goal <= 1: $(verdict "$tiny_more" 1 "<=")), outputs $(same "$data/out/tiny--no-sandbox.png" "$data/out/tiny--sandbox.png")")

echo
for figure in "${figures[@]}"; do echo "$figure"; done
