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
for file in ./usr/bin/transkit ./usr/lib/libtranskit-be.so.1 ./usr/lib/libtranskit-translation.so.1 \
	./usr/lib/transkit/libtranskit-be-graphics.so ./usr/lib/transkit/add-ons/Wicket.so \
	./usr/lib/transkit/add-ons/Sorrel.so ./usr/lib/transkit/add-ons/Bramble.so \
	./usr/include/transkit/TranslatorRoster.h ./usr/lib/pkgconfig/transkit.pc \
	./usr/lib/cmake/transkit/transkitConfig.cmake ./usr/share/man/man1/transkit.1.gz \
	./usr/share/bash-completion/completions/transkit ./usr/share/doc/transkit/copyright; do
	grep -qE " $file( |$)" <<<"$contents" || fail "$file is not in the package"
done
# Its description names every add-on it holds.
description=$(dpkg-deb -f "$deb" Description)
for addOn in "$build"/add-ons/*.so; do
	name=$(basename "$addOn" .so)
	grep -qw "$name" <<<"$description" || fail "the package's description does not name $name"
done
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
# The GIF add-on opens libimagequant at run time, where shlibdeps cannot see it.
dpkg-deb -f "$deb" Depends | grep -qw libimagequant0 \
	|| fail "the package does not depend on libimagequant0"
# The PNG, JPEG and WebP add-ons open their format libraries at run time
# too: the package depends on the packages that hold them here.
for soname in libpng16.so.16 libz.so.1 libjpeg.so.62 libwebp.so.7 libwebpdemux.so.2 \
	libwebpmux.so.3; do
	owner=$(dpkg -S "*/$soname" 2>/dev/null | sed -n '1s/:.*//p')
	[ -n "$owner" ] || fail "no package holds $soname here"
	dpkg-deb -f "$deb" Depends | grep -qw "$owner" \
		|| fail "the package does not depend on $owner (for $soname)"
done
# The shared libraries in /usr/lib are the project's own by name (lintian
# warns of a generic one such as libbe.so), each with its version.
dpkg-deb -x "$deb" "$work/tree"
for library in "$work"/tree/usr/lib/*.so.*; do
	soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
	[[ $soname == libtranskit-*.so.[0-9]* ]] || fail "${library#"$work"/tree} has the soname '$soname'"
done
if command -v lintian >/dev/null; then
	report=$(lintian "$deb" 2>&1 | grep -v 'root privileges' || true)
	if grep -q '^E:' <<<"$report"; then
		fail "lintian rejects the package: $report"
	fi
	# A library in the linker's directory without a version is a private one
	# in the wrong place.
	if grep -q 'shared-library-lacks-version' <<<"$report"; then
		fail "lintian finds an unversioned library in /usr/lib: $report"
	fi
fi
echo "package: ok"
