#!/usr/bin/env bash
# The GIF encoder on a deterministic 4096 x 4096 photo-like picture: the
# encoder against giflib's own row writing (and our LZW encoder alone beside
# EGifPutLine, its file compared byte for byte), optimized and dithered against
# plain web-safe, transkit against ImageMagick and Pillow writing a 256-colour
# GIF from the same pixels, and the peak memory of a file-to-file encode.
set -euo pipefail
data="$BENCH_DATA/gif-encode"
mkdir -p "$data"
program="$BUILD/bin/gif_encode_bench"
export XDG_CONFIG_HOME="$data/settings"
if [ ! -f "$data/photo.bits" ]; then
	"$program" make-input "$data/photo" 4096 4096
fi

"$program" time "$data/photo.bits"

# Wall time of one whole run of a command, in seconds.
seconds() {
	local start end
	start=$(date +%s.%N)
	"$@" >/dev/null 2>&1
	end=$(date +%s.%N)
	echo "$start $end" | awk '{printf "%.3f", $2 - $1}'
}

echo "whole runs, file to file:"
websafe=$(seconds "$TRANSKIT" translate --to gif --set transparency=none \
	"$data/photo.bits" "$data/websafe.gif")
optimized=$(seconds "$TRANSKIT" translate --to gif --set transparency=none \
	--set palette=optimized "$data/photo.bits" "$data/optimized.gif")
printf '  transkit web-safe          %7.3f s\n' "$websafe"
printf '  transkit optimized         %7.3f s\n' "$optimized"
if command -v convert >/dev/null; then
	magick=$(seconds convert -size 4096x4096 -depth 8 "rgba:$data/photo.rgba" +dither \
		-colors 256 "$data/imagemagick.gif")
	printf '  ImageMagick -colors 256    %7.3f s   transkit web-safe is %.2fx faster, optimized %.2fx\n' \
		"$magick" "$(echo "$magick $websafe" | awk '{print $1 / $2}')" \
		"$(echo "$magick $optimized" | awk '{print $1 / $2}')"
else
	echo "  ImageMagick: not installed, skipped"
fi
if /usr/bin/python3 -c "import PIL" 2>/dev/null; then
	pillow=$(seconds /usr/bin/python3 -c "
import sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
image = Image.frombytes('RGBA', (4096, 4096), data).convert('RGB')
image.quantize(256).save(sys.argv[2])
" "$data/photo.rgba" "$data/pillow.gif")
	printf '  Pillow quantize(256)       %7.3f s   transkit web-safe is %.2fx faster, optimized %.2fx\n' \
		"$pillow" "$(echo "$pillow $websafe" | awk '{print $1 / $2}')" \
		"$(echo "$pillow $optimized" | awk '{print $1 / $2}')"
else
	echo "  Pillow: not installed, skipped"
fi

if [ -x /usr/bin/time ]; then
	rss=$(/usr/bin/time -v "$TRANSKIT" translate --to gif "$data/photo.bits" "$data/rss.gif" \
		2>&1 >/dev/null | awk -F: '/Maximum resident/ {print $2}')
	printf '  peak RSS, non-interlaced encode from a file: %d KB (goal < 32768 KB)\n' "$rss"
fi
