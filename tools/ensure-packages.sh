#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing, when
# run as root; otherwise prints the apt-get line to run and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r package; do
	case "$package" in ''|'#'*) continue ;; esac
	dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
		|| missing+=("$package")
done < "$here/packages.txt"
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
	echo "Installing: ${missing[*]}"
	apt-get update -qq
	DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
	echo "Missing packages. Run as root:" >&2
	echo "  apt-get install -y ${missing[*]}" >&2
	exit 1
fi
