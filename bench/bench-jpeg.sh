#!/usr/bin/env bash
# The JPEG add-on beside djpeg, cjpeg, Pillow, ImageMagick and pngquant
# (bench/jpeg_bench.py): decoding a 24 Mpx photograph and 2,000 small JPEGs,
# encoding at quality 90, and a photo JPEG to a Best-palette GIF. Peers not
# installed are skipped; install them with
# 'apt-get install --no-install-recommends $(grep -v '^#' bench/jpeg-packages.txt)'.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then
	echo "python3-pil or python3-numpy missing; skipped"
	exit 0
fi
exec /usr/bin/python3 "$here/jpeg_bench.py" --transkit "$TRANSKIT" --work "$BENCH_DATA/jpeg" "$@"
