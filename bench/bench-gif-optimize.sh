#!/usr/bin/env bash
# The GIF optimizer: every animated GIF of the tests' corpus and the ones
# installed under /usr/share, /usr/lib and /usr/libexec (gdk-pixbuf-tests and
# the packages of bench/best-packages.txt), read into composed frames and
# written again with optimize=3, beside gifsicle -O3: total size, the largest
# per-file ratio, times, composed frames identical to the input's, files
# larger than their input. Without gifsicle or numpy it says so and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v gifsicle >/dev/null || ! /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
	echo "gifsicle or python3-numpy missing; skipped"
	exit 0
fi
exec /usr/bin/python3 "$here/gif_optimize_bench.py" --transkit "$TRANSKIT" --work "$BENCH_DATA/gif-optimize" --source "$here/.." "$@"
