#!/usr/bin/env bash
# How the GIF decoder has its canvas's pages, on an 8192 x 8192 picture,
# against giflib's line-by-line decode in the same process and run.
# Goals: the default within 1.1 x giflib, its median within 10 % of its
# minimum. env: BUILD; GIF_PAGES_SIDE (8192), GIF_PAGES_RUNS (9)
set -euo pipefail
for setting in enabled defrag; do
	file=/sys/kernel/mm/transparent_hugepage/$setting
	[ -r "$file" ] && echo "transparent huge pages, $setting: $(cat "$file")"
done
"$BUILD/bin/gif_pages_bench" "${GIF_PAGES_SIDE:-8192}" "${GIF_PAGES_RUNS:-9}"
