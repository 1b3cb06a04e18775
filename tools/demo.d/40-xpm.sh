# XPM: the bundled XPM samples to bitmaps (and to PNG where the build has a
# PNG writer), and one bitmap back to XPM.
set -euo pipefail
echo "== XPM samples to bits"
png=0
if "$TRANSKIT" translate --help 2>&1 | grep -qi png; then
	png=1
fi
for sample in "$SAMPLES"/*.xpm; do
	name=$(basename "$sample" .xpm)
	"$TRANSKIT" translate --to bits "$sample" "$DEMO_OUT/$name.bits"
	echo "$name.xpm -> $name.bits ($(wc -c <"$DEMO_OUT/$name.bits") bytes)"
	if [ "$png" = 1 ]; then
		"$TRANSKIT" translate --to png "$sample" "$DEMO_OUT/$name.png"
		echo "$name.xpm -> $name.png"
	fi
done
[ "$png" = 1 ] || echo "(no PNG output in this build: PNG conversion skipped)"
echo "== a bitmap back to XPM, pixels below alpha 128 transparent"
"$TRANSKIT" translate --to xpm --set threshold=128 "$DEMO_OUT/xpm-transparency.bits" \
	"$DEMO_OUT/xpm-transparency-again.xpm"
head -n 8 "$DEMO_OUT/xpm-transparency-again.xpm"
echo "..."
