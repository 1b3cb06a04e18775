# The GIF encoder on the bundled sunset sample (a PNG and the same picture as
# a bitmap stream): each palette, dithering, each transparency mode and
# interlacing, with the user's own settings file kept out of it.
set -euo pipefail
export XDG_CONFIG_HOME="$DEMO_OUT/gif-encode-settings"
mkdir -p "$XDG_CONFIG_HOME"
out="$DEMO_OUT/gif-encode"
mkdir -p "$out"

encode() {
	local name=$1 input=$2
	shift 2
	"$TRANSKIT" translate "$@" --to gif "$input" "$out/$name.gif"
	printf '  %-28s %6d bytes\n' "$name.gif" "$(stat -c %s "$out/$name.gif")"
}

echo "== GIF encoding of $SAMPLES/sunset.png into $out"
for palette in websafe greyscale optimized system; do
	encode "palette-$palette" "$SAMPLES/sunset.png" --set palette=$palette
	encode "palette-$palette-dither" "$SAMPLES/sunset.png" --set palette=$palette \
		--set dither=true
done
encode transparency-none "$SAMPLES/sunset.png" --set transparency=none
encode transparency-chromakey "$SAMPLES/sunset.png" --set transparency=chromakey \
	--set chromakey=0,255,255
encode transparency-alpha-64 "$SAMPLES/sunset.png" --set transparency=alpha --set threshold=64
encode interlaced "$SAMPLES/sunset.png" --set interlace=true
encode from-bits "$SAMPLES/sunset.bits"
if cmp -s "$out/from-bits.gif" "$out/palette-websafe.gif"; then
	echo "  the PNG and the bitmap stream of the same picture give the same GIF"
fi
