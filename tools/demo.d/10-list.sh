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
		# Said as the kit finds it: the add-on that identifies the first PNG.
		reader=$("$TRANSKIT" identify --json "${pngs[0]}" \
			| sed -n 's/.*"addon":"\([^"]*\)".*/\1/p')
		if [ -n "$reader" ]; then
			echo "(PNG is read by the add-on $reader; transkit parses no image format itself)"
		else
			echo "(no loaded add-on reads PNG)"
		fi
	fi
fi
