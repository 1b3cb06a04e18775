#!/usr/bin/env bash
# The installed tree: install into a temporary DESTDIR, then run the installed
# transkit and the example program (built with pkg-config alone, and with
# find_package(transkit)) on the samples, with nothing from the build tree.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR CXX
set -euo pipefail
build=$1
source=$2
cxx=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/transkit-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset TRANSKIT_ADDONS LD_LIBRARY_PATH
export XDG_CONFIG_HOME=$work/config
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=/usr/local
tree=$work/root$prefix
DESTDIR=$work/root cmake --install "$build" --prefix $prefix >/dev/null
for file in bin/transkit lib/libtranskit-be.so lib/libtranskit-translation.so \
	lib/transkit/libtranskit-be-graphics.so lib/transkit/add-ons/Wicket.so \
	lib/transkit/add-ons/Sorrel.so lib/transkit/add-ons/Bramble.so lib/transkit/transkit-worker \
	include/transkit/TranslatorRoster.h \
	include/transkit/TranslationUtils.h include/transkit/DataIO.h lib/pkgconfig/transkit.pc \
	lib/cmake/transkit/transkitConfig.cmake share/man/man1/transkit.1.gz \
	share/bash-completion/completions/transkit share/doc/transkit/copyright; do
	[ -e "$tree/$file" ] || fail "$file is not installed"
done
# The libraries carry names of the project's own, with their version, so they
# cannot be taken for another package's libbe.so.
for library in "$tree"/lib/lib*.so; do
	soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
	[[ $soname == libtranskit-*.so.[0-9]* ]] || fail "$library has the soname '$soname'"
	[ -e "$tree/lib/$soname" ] || fail "$library: its soname $soname is not installed"
done
# Each installed program and library finds ours in the tree, by $ORIGIN.
for elf in "$tree/bin/transkit" "$tree"/lib/lib*.so "$tree"/lib/transkit/add-ons/*.so \
	"$tree/lib/transkit/transkit-worker"; do
	if readelf -d "$elf" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
		fail "$elf searches the build tree"
	fi
	ours=$(ldd "$elf" | grep -c 'libtranskit-be\.so' || true)
	[ "$ours" -eq 1 ] || [ "$elf" = "$tree/lib/libtranskit-be.so" ] \
		|| fail "$elf does not load libtranskit-be: $(ldd "$elf")"
	for library in $(ldd "$elf" | awk '/libtranskit-[a-z-]*\.so/ { print $3 }'); do
		case $(readlink -f "$library") in
			"$tree"/lib/*) ;;
			*) fail "$elf loads $library from outside the tree" ;;
		esac
	done
done
if command -v groff >/dev/null; then
	zcat "$tree/share/man/man1/transkit.1.gz" | LC_ALL=C groff -man -ww -z 2>&1 | grep . \
		&& fail "the manual page has roff warnings"
fi
bash -n "$tree/share/bash-completion/completions/transkit"

cd "$work"
transkit=$tree/bin/transkit
list=$("$transkit" list)
for addOn in Wicket Sorrel Bramble; do
	grep -qF "($tree/lib/transkit/add-ons/$addOn.so)" <<<"$list" \
		|| fail "the installed transkit does not list the installed $addOn: $list"
done

# The example program, built with pkg-config alone and with the CMake package.
# It includes the headers as <transkit/File.h>: the include path is the
# include directory itself, so another library's File.h named <File.h> is
# that library's.
export PKG_CONFIG_PATH=$tree/lib/pkgconfig
mkdir "$work/other"
printf '#define OTHER_LIBRARY_FILE_H 1\n' >"$work/other/File.h"
printf '%s\n' '#include <File.h>' '#include <transkit/File.h>' '#include <transkit/TranslatorRoster.h>' \
	'static_assert(OTHER_LIBRARY_FILE_H, "<File.h> is the other library'"'"'s");' \
	'int main() { return BTranslatorRoster::Default() != nullptr ? 0 : 1; }' >"$work/both.cpp"
# shellcheck disable=SC2046
"$cxx" "$work/both.cpp" $(pkg-config --cflags transkit) -I"$work/other" \
	$(pkg-config --libs transkit) -o "$work/both" \
	|| fail "a program cannot include <transkit/File.h> beside another library's <File.h>"
# Outside the loader's search path the libraries are found as the README
# says: by a run path to pkg-config's libdir, or through LD_LIBRARY_PATH.
libdir=$(pkg-config --variable=libdir transkit)
# shellcheck disable=SC2046
"$cxx" "$source/examples/translate-file.cpp" $(pkg-config --cflags --libs transkit) \
	-Wl,-rpath,"$libdir" -o "$work/translate-file"
# shellcheck disable=SC2046
"$cxx" "$source/examples/translate-file.cpp" $(pkg-config --cflags --libs transkit) \
	-o "$work/translate-file-no-run-path"
LD_LIBRARY_PATH=$tree/lib "$work/translate-file-no-run-path" "$source/samples/plain.gif" \
	"$work/library-path.bits" >/dev/null || fail "LD_LIBRARY_PATH does not find the libraries"
cmake -S "$source/examples" -B "$work/by-cmake" -DCMAKE_PREFIX_PATH="$tree" \
	-DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$work/by-cmake" >/dev/null

# Each conversion by the example equals the installed transkit's.
convert() {
	local in=$1 type=$2 name=$3
	# transkit is given the four-character code, as the example is.
	"$transkit" translate --to "'$(printf '%-4s' "$type")'" "$in" "$work/$name.transkit" \
		|| fail "transkit --to '$type' $in"
	"$work/translate-file" "$in" "$work/$name.example" "$type" \
		>/dev/null || fail "translate-file $in $type"
	cmp -s "$work/$name.transkit" "$work/$name.example" \
		|| fail "$in to '$type': the example and transkit differ"
	[ -s "$work/$name.example" ] || fail "$in to '$type' is empty"
}
samples=$source/samples
convert "$samples/plain.gif" bits gif-bits
convert "$samples/xpm-named-colors.xpm" bits xpm-bits
convert "$samples/animated.gif" XPM gif-xpm
convert "$samples/xpm-transparency.xpm" GIF xpm-gif
convert "$work/gif-xpm.example" GIF gif-xpm-gif
head -c 9 "$work/gif-xpm.example" | grep -q '/\* XPM \*/' || fail "GIF to XPM is no XPM"
head -c 6 "$work/xpm-gif.example" | grep -q 'GIF89a' || fail "XPM to GIF is no GIF"
convert "$samples/sunset.png" bits png-bits
convert "$samples/sunset.png" GIF png-gif
convert "$samples/sunset.png" XPM png-xpm
convert "$samples/plain.gif" PNG gif-png
convert "$samples/xpm-cpp2.xpm" PNG xpm-png
"$work/by-cmake/translate-file" "$samples/plain.gif" "$work/cmake.xpm" XPM >/dev/null
"$transkit" translate --to xpm "$samples/plain.gif" "$work/plain.xpm"
# The installed roster starts the installed sandbox worker, which writes the same.
"$transkit" translate --sandbox --to xpm "$samples/plain.gif" "$work/plain-sandboxed.xpm" \
	|| fail "the installed transkit cannot translate in its sandbox"
cmp -s "$work/plain.xpm" "$work/plain-sandboxed.xpm" || fail "the sandboxed XPM differs"
cmp -s "$work/cmake.xpm" "$work/plain.xpm" || fail "the example built by CMake differs"
cmp -s "$work/library-path.bits" "$work/gif-bits.example" \
	|| fail "the example found through LD_LIBRARY_PATH differs"
echo "installed tree: ok"
