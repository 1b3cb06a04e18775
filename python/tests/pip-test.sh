#!/usr/bin/env bash
# pip install --no-build-isolation --no-index . from a copy of the checkout,
# into a virtual environment that sees the system's packages (NumPy): the
# package holds the kit's libraries and add-ons and works from there. The
# files come from the suite's own build tree (TRANSKIT_BUILD_DIR), so the
# test does not build the kit a second time.
# Usage: pip-test.sh SOURCE_DIR BUILD_DIR PYTHON
set -euo pipefail
source=$1
build=$2
python=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/transkit-pip.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir "$work/checkout"
tar -C "$source" --exclude=./build --exclude='./build-*' --exclude=.git -cf - . \
	| tar -C "$work/checkout" -xf -
"$python" -m venv --system-site-packages "$work/venv"
(cd "$work" && TRANSKIT_BUILD_DIR="$build" PYTHONDONTWRITEBYTECODE=1 \
	"$work/venv/bin/pip" install -q --no-build-isolation --no-index "$work/checkout") \
	|| fail "pip install failed"
(cd "$work" && env -u TRANSKIT_ADDONS -u PYTHONPATH PYTHONDONTWRITEBYTECODE=1 \
	"$work/venv/bin/python" - "$work/venv" "$source/samples" <"$here/installed_module_check.py") \
	|| fail "the module pip installed does not work"
echo "pip install: ok"
