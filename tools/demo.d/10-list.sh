# The add-ons and what they publish, then what they make of each sample.
set -euo pipefail
echo "== transkit list"
"$TRANSKIT" list
echo "== transkit identify samples/*"
"$TRANSKIT" identify "$SAMPLES"/* || true
