#!/usr/bin/env bash
# The manual page (host/transkit.1) and the bash completion
# (host/transkit.bash-completion) against what transkit and its add-ons are:
# every option a verb's --help shows is an item (.TP) of the verb's section
# or of COMMON OPTIONS and one of the verb's words in the completion, every
# built add-on is named in its DESCRIPTION, and every environment variable the
# sources read is under ENVIRONMENT.
# Usage: manual-test.sh TRANSKIT SOURCE_DIR ADDON_DIR
set -euo pipefail
transkit=$1
source=$2
addOns=$3
page=$source/host/transkit.1
completion=$source/host/transkit.bash-completion
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# section NAME: the page's lines from .SH NAME to the next .SH.
section() { awk -v name="$*" '/^\.SH / { $1 = ""; inside = (substr($0, 2) == name) } inside' "$page"; }
# verb_section VERB: the lines from .SS VERB to the next .SS or .SH.
verb_section() { awk -v name="$1" '/^\.S[SH] / { inside = ($1 == ".SS" && $2 == name) } inside' "$page"; }
# items: of the lines given, those that follow a .TP, with roff's \- read as -.
items() { awk 'previous == ".TP" { print } { previous = $0 }' | sed 's/\\-/-/g'; }

common=$(section COMMON OPTIONS | items)
[ -n "$common" ] || fail "host/transkit.1 has no COMMON OPTIONS items"
verbs=$("$transkit" --help | sed -n 's/^\(usage:\)\? *transkit \([a-z][a-z-]*\).*/\2/p')
[ -n "$verbs" ] || fail "transkit --help names no verb"
for verb in $verbs; do
	# The usage lines and the option lines, not the prose around them.
	options=$("$transkit" "$verb" --help \
		| grep -E '^(usage:| )' | grep -oE '(^|[[ ,])--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' \
		| sort -u)
	items=$(verb_section "$verb" | items)
	# The completion's words for the verb: from "VERB)" to its ";;".
	words=$(awk -v verb="$verb" '$1 == verb ")" { inside = 1 } inside { print } /;;/ { inside = 0 }' \
		"$completion")
	[ -n "$words" ] || fail "host/transkit.bash-completion has no options for $verb"
	for option in $options; do
		grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$items$common" \
			|| fail "transkit $verb $option is not an item (.TP) under '.SS $verb' or COMMON OPTIONS of host/transkit.1"
		grep -qE -- "(^|[[:space:]\"])$option([[:space:]\"]|\$)" <<<"$words" \
			|| fail "host/transkit.bash-completion does not offer $option for $verb"
	done
done

description=$(section DESCRIPTION)
count=0
for addOn in "$addOns"/*.so; do
	name=$(basename "$addOn" .so)
	count=$((count + 1))
	grep -qw "$name" <<<"$description" \
		|| fail "the DESCRIPTION of host/transkit.1 does not name the add-on $name"
done
[ "$count" -gt 0 ] || fail "no add-on in $addOns"

# Variables read by getenv, by a debug switch or from a table of names.
environment=$(section ENVIRONMENT)
variables=$(grep -rhoE 'getenv\("[A-Z_]+"\)|"(TRANSKIT_[A-Z_]+|[A-Z]+_DEBUG)"' \
	"$source"/host "$source"/platform "$source"/translation "$source"/translators \
	| grep -oE '[A-Z][A-Z_]+' | grep -v '^getenv$' | sort -u)
[ -n "$variables" ] || fail "no environment variable found in the sources"
for variable in $variables; do
	grep -qE "(^|[^A-Z_])$variable([^A-Z_]|\$)" <<<"$environment" \
		|| fail "$variable is read but not under ENVIRONMENT in host/transkit.1"
done
exit $status
