#!/usr/bin/env bash
# The manual page (host/transkit.1) and the bash completion
# (host/transkit.bash-completion) know every verb of 'transkit --help'.
# Usage: verbs-test.sh TRANSKIT SOURCE_DIR
set -euo pipefail
transkit=$1
source=$2
status=0
for verb in $("$transkit" --help | sed -n 's/^\(usage:\)\? *transkit \([a-z][a-z-]*\).*/\2/p'); do
	if ! grep -q "^\.SS $verb\$" "$source/host/transkit.1"; then
		echo "FAIL: host/transkit.1 has no '.SS $verb' section (add one under COMMANDS)" >&2
		status=1
	fi
	if ! grep -q "verbs=\".*\b$verb\b" "$source/host/transkit.bash-completion"; then
		echo "FAIL: host/transkit.bash-completion does not know '$verb' (add it to verbs)" >&2
		status=1
	fi
done
exit $status
