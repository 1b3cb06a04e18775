#!/usr/bin/env bash
# Every animated GIF installed under /usr/share, /usr/lib and /usr/libexec
# (gdk-pixbuf-tests and the packages of bench/best-packages.txt bring many):
# transkit's composed frames beside ImageMagick's -coalesce, then the frames
# written again by transkit animate (palettes optimized and best) and read by
# giflib (through transkit), Pillow and ImageMagick with the same frame
# count, delays and loop, and composed again to the same frames. Without
# ImageMagick or Pillow it says so and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v convert >/dev/null || ! /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then
	echo "ImageMagick, python3-pil or python3-numpy missing; skipped"
	exit 0
fi
exec /usr/bin/python3 -u "$here/compose_real.py" --transkit "$TRANSKIT" --work "$BENCH_DATA/compose-real" "$@"
