#!/usr/bin/env bash
# The main job on the bundled samples: every script in tools/demo.d in order.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
export TRANSKIT="$root/$build/bin/transkit"
export TRANSKIT_ADDONS="$root/$build/add-ons"
export SAMPLES="$root/samples"
export DEMO_OUT="$root/$build/demo"
mkdir -p "$DEMO_OUT"
for step in "$root"/tools/demo.d/*.sh; do
	bash "$step"
done
echo "Demo outputs are in $DEMO_OUT"
