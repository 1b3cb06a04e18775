#!/usr/bin/env bash
# Runs each fuzz target for the given number of seconds on a copy of its seed
# corpus. A crash fails the run; its input is left in the build directory.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in wicket sorrel bramble; do
	work="$root/$build/fuzz-$target"
	mkdir -p "$work/corpus"
	cp -n "$root/fuzz/corpus/$target"/* "$work/corpus/" 2>/dev/null || true
	echo "== fuzzing $target for ${seconds}s"
	# Allocations beyond 4.2 GB (more than any 32-bit image size) count as
	# faults: nothing a file claims may size a larger buffer.
	if ! (cd "$work" && "$root/$build/bin/${target}_fuzz" -max_total_time="$seconds" \
			-rss_limit_mb=6144 -malloc_limit_mb=4300 -timeout=30 -max_len=65536 \
			-print_final_stats=1 corpus >"$work/log.txt" 2>&1); then
		echo "fuzz target $target failed:"; tail -n 60 "$work/log.txt"; status=1
	else
		tail -n 12 "$work/log.txt"
	fi
done
exit $status
