# The sample GIFs decoded: to a bitmap stream, to an animated bitmap stream,
# to a PNG of the whole picture and to one PNG per frame.
set -euo pipefail
out="$DEMO_OUT/gif-decode"
mkdir -p "$out"
echo "== GIF decoding (samples/*.gif)"
for gif in "$SAMPLES"/*.gif; do
	[ -e "$gif" ] || continue
	name=$(basename "$gif" .gif)
	"$TRANSKIT" translate --to bits "$gif" "$out/$name.bits"
	"$TRANSKIT" translate --to kmed "$gif" "$out/$name.kmed"
	"$TRANSKIT" translate --to png "$gif" "$out/$name.png"
	echo "-- $name.gif: $name.bits, $name.kmed, $name.png and its frames:"
	"$TRANSKIT" translate --to png --via kmed "$gif" "$out/$name-frame.png"
done
echo "GIF decoding outputs are in $out"
