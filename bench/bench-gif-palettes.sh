#!/usr/bin/env bash
# The GIF encoder's palette maps: what each process pays on first use of
# the system palette, and the optimized palette's nearest-colour map on
# 256-colour images, beside giflib's own quantizer.
# env: BUILD; GIF_PALETTE_RUNS (21)
set -euo pipefail
"$BUILD/bin/gif_palette_maps_bench" "${GIF_PALETTE_RUNS:-21}"
