#!/usr/bin/env bash
# Writes the settings lines of host/transkit.bash-completion and
# host/transkit.1 (between their "settings-doc begin" and "settings-doc end"
# lines) from what the built add-ons describe, as 'transkit settings-doc'
# prints them. With --check nothing is written: the files are compared with
# what transkit prints, and each one that differs is named (exit 1).
# Usage: tools/update-settings-doc.sh [--check] TRANSKIT [SOURCE_DIR]
set -euo pipefail
check=false
if [ "${1:-}" = --check ]; then
	check=true
	shift
fi
transkit=${1:?usage: update-settings-doc.sh [--check] TRANSKIT [SOURCE_DIR]}
source=${2:-$(dirname "$0")/..}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The built-in add-ons, whatever the caller's TRANSKIT_ADDONS says.
status=0
for form in bash man; do
	case $form in
		bash) file=$source/host/transkit.bash-completion ;;
		man) file=$source/host/transkit.1 ;;
	esac
	env -u TRANSKIT_ADDONS "$transkit" settings-doc --$form >"$work/lines"
	# The file with the lines between the marks replaced; both marks must be
	# there, once each.
	if [ "$(grep -c 'settings-doc begin$' "$file")" != 1 ] \
		|| [ "$(grep -c 'settings-doc end$' "$file")" != 1 ]; then
		echo "$file: no single pair of settings-doc begin and end lines" >&2
		exit 1
	fi
	awk -v lines="$work/lines" '
		/settings-doc end$/ { skipping = 0 }
		!skipping { print }
		/settings-doc begin$/ {
			while ((getline line < lines) > 0)
				print line
			skipping = 1
		}' "$file" >"$work/new"
	if cmp -s "$file" "$work/new"; then
		continue
	fi
	if $check; then
		echo "FAIL: $file lists other settings than the add-ons describe" \
			"(run tools/update-settings-doc.sh with the built transkit):" >&2
		diff -u "$file" "$work/new" >&2 || true
		status=1
	else
		# A whole new file, with the old one's mode, renamed over it.
		cp -p "$file" "$file.settings-doc.tmp"
		cat "$work/new" >"$file.settings-doc.tmp"
		mv "$file.settings-doc.tmp" "$file"
		echo "updated $file"
	fi
done
exit $status
