# The "Best" palette on the sample photo, and an animation both ways: the
# sample animation as composed frames with their list, and those frames
# written back as an animated GIF.
set -euo pipefail
out="$DEMO_OUT/anim"
mkdir -p "$out"
echo "== Best palette and animations"
"$TRANSKIT" translate --to gif --set palette=best "$SAMPLES/sunset.png" "$out/sunset-best.gif"
"$TRANSKIT" translate --to gif --set palette=best --set dither=true "$SAMPLES/sunset.png" \
	"$out/sunset-best-dither.gif"
echo "-- sunset.png with palette=best: $(stat -c %s "$out/sunset-best.gif") bytes"
"$TRANSKIT" translate --to png --via kmed --compose "$SAMPLES/animated.gif" "$out/animated"
"$TRANSKIT" animate "$out/animated.json" "$out/animated-again.gif"
echo "-- animated.gif composed and written again: $(stat -c %s "$out/animated-again.gif") bytes"
echo "Best palette and animation outputs are in $out"
