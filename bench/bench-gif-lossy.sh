#!/usr/bin/env bash
# The GIF writer's lossy LZW and max-size beside gifsicle -O3 --lossy=80 and
# pngquant, on the animated GIFs of the tests' corpus and of the Debian
# packages of bench/lossy-packages.txt, and a photo (gif_lossy_bench.py).
# Without gifsicle, Pillow or numpy it says so and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v gifsicle >/dev/null || ! /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then
	echo "gifsicle, python3-pil or python3-numpy missing; skipped"
	exit 0
fi
exec /usr/bin/python3 -u "$here/gif_lossy_bench.py" --transkit "$TRANSKIT" \
	--work "$BENCH_DATA/gif-lossy" --source "$here/.." "$@"
