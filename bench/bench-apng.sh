#!/usr/bin/env bash
# GIF to animated PNG: transkit translate --to apng (Wicket's composed frames
# to Bramble) beside apngasm assembling the same composed frames (as Pillow
# composes them, with their delays) and Pillow's own APNG writer; sizes,
# times, and a check that Pillow reads every frame of transkit's file back
# equal to the GIF's. Without apngasm or Pillow it says so and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v apngasm >/dev/null || ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
	echo "apngasm or python3-pil missing; skipped"
	exit 0
fi
exec /usr/bin/python3 "$here/apng_bench.py" --transkit "$TRANSKIT" --work "$BENCH_DATA/apng" "$@"
