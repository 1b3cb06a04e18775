#!/usr/bin/env bash
# The Debian package: built by CPack from the build tree, holding the
# installed files, and not rejected by lintian for an error.
# Usage: deb-test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/transkit-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
deb=$(ls "$work"/transkit_*.deb)
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/transkit ./usr/lib/libbe.so.1 ./usr/lib/libtranslation.so.1 \
	./usr/lib/transkit/add-ons/Wicket.so ./usr/lib/transkit/add-ons/Sorrel.so \
	./usr/include/transkit/TranslatorRoster.h ./usr/lib/pkgconfig/transkit.pc \
	./usr/lib/cmake/transkit/transkitConfig.cmake ./usr/share/man/man1/transkit.1.gz \
	./usr/share/bash-completion/completions/transkit ./usr/share/doc/transkit/copyright; do
	grep -qE " $file( |$)" <<<"$contents" || fail "$file is not in the package"
done
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
# The GIF add-on opens libimagequant at run time, where shlibdeps cannot see it.
dpkg-deb -f "$deb" Depends | grep -qw libimagequant0 \
	|| fail "the package does not depend on libimagequant0"
if command -v lintian >/dev/null; then
	report=$(lintian "$deb" 2>&1 | grep -v 'root privileges' || true)
	if grep -q '^E:' <<<"$report"; then
		fail "lintian rejects the package: $report"
	fi
fi
echo "package: ok"
