#!/usr/bin/env bash
# The "Best" palette against pngquant, ImageMagick, Pillow and pnmquant on
# real photos and icons of Debian packages (bench/best-packages.txt): PSNR and
# mean delta E 76 composited on white (and after a sigma 1 blur for dithered
# output), file sizes, times, and a contact sheet per image in
# bench/results/ (linked from the README). Peers not installed are skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then
	echo "python3-pil or python3-numpy missing; skipped"
	exit 0
fi
exec /usr/bin/python3 "$here/best_bench.py" --transkit "$TRANSKIT" --work "$BENCH_DATA/best" \
	--sheets "$here/results" "$@"
