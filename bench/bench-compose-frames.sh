#!/usr/bin/env bash
# An animation's composed frames to PNG files, 200 and 2,000 frames of
# 480 x 360: transkit translate --via kmed --compose on 1 and 6 cores beside
# Pillow's frame loop, wall time and peak memory. Without Pillow it says so
# and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then
	echo "python3-pil or python3-numpy missing; skipped"
	exit 0
fi
exec /usr/bin/python3 -u "$here/compose_frames_bench.py" --transkit "$TRANSKIT" \
	--work "$BENCH_DATA/compose-frames" "$@"
