#!/usr/bin/env bash
# Runs every fuzz target built in BUILD/bin (NAME_fuzz, seeds in
# fuzz/corpus/NAME) on a copy of its seed corpus. A crash or a broken
# invariant fails the run; its input is left in BUILD/fuzz-NAME.
#
# usage: fuzz/run.sh [BUILD] [SECONDS]
#   SECONDS       time per target (default 60)
#   FUZZ_BUDGET   the most seconds for all targets together (default 210, so
#                 CI's fuzz stage stays within about five minutes); each
#                 target then gets min(SECONDS, FUZZ_BUDGET / targets). 0
#                 lifts the cap.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
budget=${FUZZ_BUDGET:-210}
root=$(cd "$(dirname "$0")/.." && pwd)

targets=()
for binary in "$root/$build"/bin/*_fuzz; do
	[ -x "$binary" ] && targets+=("$(basename "$binary" _fuzz)")
done
if [ ${#targets[@]} -eq 0 ]; then
	echo "no fuzz targets in $build/bin"; exit 1
fi
if [ "$budget" -gt 0 ] && [ $((budget / ${#targets[@]})) -lt "$seconds" ]; then
	seconds=$((budget / ${#targets[@]}))
	[ "$seconds" -ge 1 ] || seconds=1
fi

# The targets hand the add-ons a pixel limit of 2^22 per canvas or frame
# (fuzz/FuzzSupport.h), so every buffer stays far below the allocation limit
# here: a larger one is a fault (an allocation sized by unchecked input).
limits="-rss_limit_mb=2048 -malloc_limit_mb=256"

status=0
for target in "${targets[@]}"; do
	work="$root/$build/fuzz-$target"
	mkdir -p "$work/corpus"
	cp -n "$root/fuzz/corpus/$target"/* "$work/corpus/" 2>/dev/null || true
	echo "== fuzzing $target for ${seconds}s"
	# shellcheck disable=SC2086
	if ! (cd "$work" && "$root/$build/bin/${target}_fuzz" -max_total_time="$seconds" \
			$limits -timeout=30 -max_len=65536 \
			-print_final_stats=1 corpus >"$work/log.txt" 2>&1); then
		echo "fuzz target $target failed:"; tail -n 60 "$work/log.txt"; status=1
	else
		tail -n 12 "$work/log.txt"
	fi
done
exit $status
