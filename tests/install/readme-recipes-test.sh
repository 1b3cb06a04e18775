#!/usr/bin/env bash
# The README's recipes work: every command of its "Recipes" section runs, in
# order, in a directory holding the files they name, made from samples/
# (photo.png, icons/, anim.gif), and what they write is checked.
# Usage: readme-recipes-test.sh TRANSKIT SOURCE_DIR
set -euo pipefail
transkit=$(readlink -f "$1")
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/transkit-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset TRANSKIT_ADDONS
export XDG_CONFIG_HOME=$work/config
fail() { echo "FAIL: $*" >&2; exit 1; }

# The section's indented lines (its code blocks), one command a line.
mapfile -t commands < <(awk '/^## / { inside = ($0 == "## Recipes") } inside && /^    [^ ]/' \
	"$source/README.md" | sed 's/^    //')
[ ${#commands[@]} -gt 0 ] || fail "README.md has no commands under '## Recipes'"

samples=$source/samples
mkdir "$work/job" "$work/job/icons" "$work/job/icons/more" "$work/bin"
cp "$samples/sunset.png" "$work/job/photo.png"
cp "$samples/animated.gif" "$work/job/anim.gif"
cp "$samples/xpm-named-colors.xpm" "$samples/xpm-transparency.xpm" "$samples/plain.gif" \
	"$work/job/icons/"
cp "$samples/xpm-cpp2.xpm" "$samples/interlaced.gif" "$work/job/icons/more/"
ln -s "$transkit" "$work/bin/transkit"
cd "$work/job"
for command in "${commands[@]}"; do
	PATH=$work/bin:$PATH bash -euo pipefail -c "$command" >"$work/out.txt" 2>&1 \
		|| fail "'$command' failed: $(cat "$work/out.txt")"
done

field() { sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p"; }
identify() { "$transkit" identify --json "$1"; }
bits() { "$transkit" translate --to bits "$1" "$2" >/dev/null; }

# photo.gif: a GIF of the photo's size whose table was fitted (256 entries,
# not the web-safe colours of the default palette).
[ -e photo.gif ] || fail "no recipe wrote photo.gif"
[ "$(head -c 6 photo.gif)" = GIF89a ] || fail "photo.gif is no GIF89a"
[ "$(identify photo.gif | field width)" = "$(identify photo.png | field width)" ] \
	|| fail "photo.gif is not the photo's size: $(identify photo.gif)"
[ $(($(od -An -tu1 -j10 -N1 photo.gif) & 0x87)) -eq $((0x87)) ] \
	|| fail "photo.gif has no global table of 256 colours"
"$transkit" translate --to gif photo.png "$work/websafe.gif" >/dev/null
cmp -s photo.gif "$work/websafe.gif" && fail "photo.gif is the web-safe palette's GIF"

# png/: every icon as PNG under the same relative path, the same pixels.
for icon in icons/*.* icons/more/*.*; do
	relative=${icon#icons/}
	png=png/${relative%.*}.png
	[ "$(head -c 4 "$png" 2>/dev/null | tail -c 3)" = PNG ] || fail "$icon: no PNG $png"
	bits "$icon" "$work/icon.bits"
	bits "$png" "$work/png.bits"
	cmp -s "$work/icon.bits" "$work/png.bits" || fail "$png does not hold the pixels of $icon"
done

# frames/: one PNG per frame of anim.gif and the frame list.
frames=$(identify anim.gif | field frames)
[ "$frames" -gt 1 ] || fail "anim.gif has $frames frames"
shopt -s nullglob
written=(frames/anim-*.png)
[ ${#written[@]} -eq "$frames" ] || fail "${#written[@]} frame files for $frames frames"
grep -q '"frames"' frames/anim.json || fail "no frame list frames/anim.json"

# slides.gif and anim-again.gif: animations of those frames; the one made
# from the frame list keeps the running time.
for gif in slides.gif anim-again.gif; do
	[ "$(identify "$gif" | field frames)" = "$frames" ] || fail "$gif: $(identify "$gif")"
done
[ "$(identify anim-again.gif | field duration_ms)" = "$(identify anim.gif | field duration_ms)" ] \
	|| fail "anim-again.gif does not keep the delays of anim.gif"
echo "recipes: ok"
