#!/usr/bin/env bash
# Runs every bench/bench-*.sh against the given build directory. Inputs are
# generated deterministically under <build>/bench-data.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD="$root/$build"
export TRANSKIT="$BUILD/bin/transkit"
export TRANSKIT_ADDONS="$BUILD/add-ons"
export BENCH_DATA="$BUILD/bench-data"
mkdir -p "$BENCH_DATA"
for script in "$root"/bench/bench-*.sh; do
	[ -e "$script" ] || continue
	echo "== $(basename "$script")"
	bash "$script"
done
