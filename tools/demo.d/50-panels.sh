# Both settings panels drawn to PNG, the GIF panel once more after a user's
# choices. A temporary settings directory keeps the user's own settings
# untouched by the GIF panel's saving.
set -euo pipefail
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
export XDG_CONFIG_HOME="$settings"
echo "== transkit panel Wicket"
"$TRANSKIT" panel Wicket --png "$DEMO_OUT/panel-wicket.png"
echo "== transkit panel Wicket, after choosing Optimized, dithering and a chroma key"
"$TRANSKIT" panel Wicket --do 'select palette=Optimized' --do 'check dithered=on' \
	--do 'radio Chromakey' --do 'type g=12' --png "$DEMO_OUT/panel-wicket-changed.png"
echo "== transkit panel Sorrel --set threshold=200"
"$TRANSKIT" panel Sorrel --set threshold=200 --png "$DEMO_OUT/panel-sorrel.png"
echo "Panels drawn: $DEMO_OUT/panel-wicket.png, panel-wicket-changed.png, panel-sorrel.png"
