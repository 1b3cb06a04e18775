#!/usr/bin/env bash
# Animated GIF encoding: 200 frames (a photo background with moving parts,
# at most 256 colours a frame) written by transkit animate (Wicket's kmed to
# GIF) beside gifsicle -O2 re-encoding the same frames; times, sizes, and a
# check that both decode to the frames given. Without gifsicle or Pillow it
# says so and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v gifsicle >/dev/null || ! /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then
	echo "gifsicle, python3-pil or python3-numpy missing; skipped"
	exit 0
fi
exec /usr/bin/python3 "$here/anim_bench.py" --transkit "$TRANSKIT" --work "$BENCH_DATA/anim" "$@"
