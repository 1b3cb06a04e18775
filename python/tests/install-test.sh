#!/usr/bin/env bash
# The module installed: by cmake --install under a prefix (Debian's
# interpreter finds it in PREFIX/lib/python3.N/dist-packages) and as the
# Debian package python3-transkit (in /usr/lib/python3/dist-packages), each
# importable from there, using the libraries and add-ons installed beside it.
# Usage: install-test.sh BUILD_DIR PYTHON SAMPLES_DIR
set -euo pipefail
build=$1
python=$2
samples=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/transkit-python-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
version=$("$python" -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')

# Imports transkit from SITE (nothing of the build tree on the way) and reads
# a sample with the add-ons found beside the installed library under ROOT.
check_import() {
	local site=$1 root=$2
	(cd "$work" && env -u TRANSKIT_ADDONS -u PYTHONPATH PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 \
		"$python" - "$root" "$samples" --translate <"$here/installed_module_check.py") \
		|| fail "the module installed in $site does not work"
}

# cmake --install under a prefix other than /usr.
DESTDIR="$work/destdir" cmake --install "$build" --prefix /opt/tk >/dev/null
site="$work/destdir/opt/tk/lib/python$version/dist-packages"
for file in __init__.py __init__.pyi errors.py pillow.py py.typed; do
	[ -f "$site/transkit/$file" ] || fail "$file is not installed in $site/transkit"
done
ls "$site"/transkit/_transkit.*.so >/dev/null || fail "the extension is not installed"
check_import "$site" "$work/destdir/opt/tk"

# The Debian packages.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null 2>&1
deb=$(ls "$work"/deb/python3-transkit_*.deb) || fail "no python3-transkit package"
contents=$(dpkg-deb --contents "$deb")
grep -q " ./usr/lib/python3/dist-packages/transkit/__init__.py" <<<"$contents" \
	|| fail "the package does not hold the module in /usr/lib/python3/dist-packages"
if grep -q dist-packages <<<"$(dpkg-deb --contents "$(ls "$work"/deb/transkit_*.deb)")"; then
	fail "the package transkit holds the Python module too"
fi
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "transkit (= " <<<"$depends" || fail "python3-transkit does not depend on transkit: $depends"
grep -q "python3 (>= $version" <<<"$depends" || fail "python3-transkit does not depend on python3 $version"
grep -qw python3-numpy <<<"$depends" || fail "python3-transkit does not depend on python3-numpy"
if command -v lintian >/dev/null; then
	report=$(lintian "$deb" 2>&1 | grep -v 'root privileges' || true)
	grep -q '^E:' <<<"$report" && fail "lintian rejects python3-transkit: $report"
fi
for package in "$work"/deb/*.deb; do dpkg-deb -x "$package" "$work/tree"; done
check_import "$work/tree/usr/lib/python3/dist-packages" "$work/tree/usr"
echo "python install: ok"
