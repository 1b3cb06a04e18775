# The add-ons and what they publish, then what they make of each sample.
set -euo pipefail
echo "== transkit list"
"$TRANSKIT" list
shopt -s nullglob
samples=("$SAMPLES"/*)
if [ ${#samples[@]} -gt 0 ]; then
	echo "== transkit identify samples/*"
	(cd "$SAMPLES" && "$TRANSKIT" identify *) || true
	pngs=("$SAMPLES"/*.png)
	if [ ${#pngs[@]} -gt 0 ]; then
		echo "(no add-on reads PNG: transkit translate turns a PNG into a bitmap stream itself)"
	fi
fi
