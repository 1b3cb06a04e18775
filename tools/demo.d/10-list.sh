# The add-ons and what they publish, then what they make of each sample.
set -euo pipefail
echo "== transkit list"
"$TRANSKIT" list
shopt -s nullglob
samples=("$SAMPLES"/*)
if [ ${#samples[@]} -gt 0 ]; then
	echo "== transkit identify samples/*"
	(cd "$SAMPLES" && "$TRANSKIT" identify *) || true
fi
