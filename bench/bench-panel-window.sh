#!/usr/bin/env bash
# The GIF panel in a real window on Xvfb: click-to-redraw latency (a click on
# the dither check box until the window's contents change, median of 50; goal
# under 20 ms), through XTest and through one xdotool process per click, and
# the resident memory of the open panel (goal under 30 MB), beside xclock, a
# plain X client of Debian, as the floor of an X program.
set -euo pipefail
: "${TRANSKIT:?}"
probe="$BUILD/bin/panel-latency"
for tool in Xvfb xdotool; do
	if ! command -v $tool >/dev/null; then
		echo "skipped: $tool is not installed"
		exit 0
	fi
done
if [ ! -x "$probe" ]; then
	echo "skipped: panel-latency not built (libxdamage-dev, libxtst-dev)"
	exit 0
fi
work=$(mktemp -d)
pids=()
cleanup() {
	# The clients first, then their server.
	for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
		kill "${pids[i]}" 2>/dev/null || true
		wait "${pids[i]}" 2>/dev/null || true
	done
	wait 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
export XDG_CONFIG_HOME="$work/settings"

frame=$(XDG_CONFIG_HOME="$work/layout" DISPLAY= "$TRANSKIT" panel Wicket --json \
	| grep '"name":"dithered"' | sed 's/.*"frame":\[\([^]]*\)\].*/\1/')
x=$(echo "$frame" | awk -F, '{printf "%d", $1 + 5}')
y=$(echo "$frame" | awk -F, '{printf "%d", ($2 + $4) / 2}')

"$TRANSKIT" panel Wicket --window >/dev/null &
panel=$!
pids+=($panel)
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^GIF Translator$' | head -1)
sleep 0.2

read -r median p90 mean < <("$probe" "$window" "$x" "$y" 50)
printf "%-34s median %6.2f ms  p90 %6.2f ms  mean %6.2f ms\n" \
	"click -> redraw (XTest)" "$median" "$p90" "$mean"
read -r median p90 mean < <("$probe" "$window" "$x" "$y" 50 xdotool)
printf "%-34s median %6.2f ms  p90 %6.2f ms  mean %6.2f ms\n" \
	"xdotool click -> redraw" "$median" "$p90" "$mean"

rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
printf "%-34s %6s MB\n" "RSS, transkit panel --window" "$(rss $panel)"
if command -v xclock >/dev/null; then
	xclock 2>/dev/null &
	clock=$!
	pids+=($clock)
	timeout 10 xdotool search --sync --onlyvisible --class xclock >/dev/null || true
	printf "%-34s %6s MB\n" "RSS, xclock" "$(rss $clock)"
fi
