#!/usr/bin/env bash
# The demo (make demo): every step of tools/demo.d runs on the samples, its
# outputs in a temporary directory, and what it says of the kit is so: the
# add-on it names as the PNG reader is the one that identifies a PNG.
# Usage: demo-test.sh TRANSKIT ADDON_DIR SOURCE_DIR
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/transkit-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export TRANSKIT=$1 TRANSKIT_ADDONS=$2 SAMPLES=$3/samples DEMO_OUT=$work/out
export XDG_CONFIG_HOME=$work/config
mkdir "$DEMO_OUT"
for step in "$3"/tools/demo.d/*.sh; do
	bash "$step" >>"$work/said.txt" 2>&1 || fail "$(basename "$step") failed: $(cat "$work/said.txt")"
done
reader=$("$TRANSKIT" identify --json "$SAMPLES/sunset.png" | sed -n 's/.*"addon":"\([^"]*\)".*/\1/p')
[ -n "$reader" ] || fail "no add-on identifies samples/sunset.png"
line=$(grep -i 'PNG' "$work/said.txt" | grep -E '^\(' || true)
[ -n "$line" ] || fail "the demo says nothing of who reads PNG: $(cat "$work/said.txt")"
grep -qw "$reader" <<<"$line" && ! grep -qi 'no add-on' <<<"$line" \
	|| fail "the demo says '$line', while $reader reads PNG"
echo "demo: ok"
