#!/usr/bin/env bash
# The fixed cost of one small translation, side by side in one run: transkit
# translate of a 1.7 kB GIF to bits and to png (from the build tree and from
# an installed tree), of a tiny JPEG to bits beside djpeg, an empty C main linked like transkit (and like transkit
# with the libraries a GIF translation loads), giftopnm, ImageMagick's
# convert and a Pillow one-liner (where installed), then transkit convert's
# CPU per file for the same GIF. For each: wall and CPU per run over many
# runs (median and least, and perf's mean task clock where perf works),
# instructions of one run (callgrind: repeatable on a busy machine), objects
# the loader mapped, relocations it processed and system calls made. Writes results.tsv under
# $BENCH_DATA/startup.
# env: BUILD, TRANSKIT, BENCH_DATA; STARTUP_RUNS (runs per figure, default 200)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work="$BENCH_DATA/startup"
runs=${STARTUP_RUNS:-200}
gif="$root/tests/fixtures/gif/tk-logo64.gif"

rm -rf "$work"
mkdir -p "$work/out" "$work/config"
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY

# The installed tree, as a user runs it.
prefix="$work/prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null 2>&1 || prefix=
installed="$prefix/bin/transkit"

# Empty programs: one linked with what transkit links, one with that and the
# libraries the add-ons of a GIF to PNG translation bring (giflib, libpng,
# zlib), one plain.
cc=$(command -v cc || command -v gcc || true)
if [ -n "$cc" ]; then
	echo 'int main(void) { return 0; }' >"$work/empty.c"
	libraries() { ldd "$@" | awk '/=>/ && $3 ~ /^\// { print $3 }' | sort -u; }
	link() {
		local out=$1 library
		shift
		local flags=()
		for library in "$@"; do flags+=("-Wl,-rpath,$(dirname "$library")"); done
		"$cc" "$work/empty.c" -o "$work/$out" -Wl,--no-as-needed "$@" "${flags[@]}" 2>/dev/null
	}
	mapfile -t linked < <(libraries "$TRANSKIT")
	link empty-like-transkit "${linked[@]}"
	mapfile -t linked < <(libraries "$TRANSKIT" "$BUILD/add-ons/Wicket.so" \
		"$BUILD/add-ons/Bramble.so" "$BUILD/add-ons/Sorrel.so")
	link empty-like-a-gif-translation "${linked[@]}"
	"$cc" "$work/empty.c" -o "$work/empty-plain" 2>/dev/null
fi
imconvert=$(command -v convert-im6.q16 || command -v magick || true)
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)
pillow=
"$python" -c 'import PIL' 2>/dev/null && pillow=yes

has_perf=
perf stat -e task-clock true >/dev/null 2>&1 && has_perf=yes
has_callgrind=
command -v valgrind >/dev/null && has_callgrind=yes
has_strace=
command -v strace >/dev/null && has_strace=yes

results="$work/results.tsv"
printf 'program\twall_ms_median\twall_ms_least\tcpu_ms_median\tcpu_ms_least\tperf_task_clock_ms\tinstructions\tobjects\trelocations\tsyscalls\n' >"$results"
row() { printf '%-34s %6s %6s %6s %6s %6s %10s %4s %6s %5s\n' "$@"; }
row program "wall" "least" "CPU" "least" "perf" instructions objs relocs calls
# measure NAME COMMAND...: the command run many times (wall and CPU per run,
# median and least; perf's mean task clock), then once under each tool.
measure() {
	local name=$1
	shift
	"$@" >/dev/null 2>&1 || { echo "$name: fails, skipped"; return; }
	local times perf=- instructions=- objects relocations syscalls=-
	times=$("$python" "$here/startup_runs.py" "$runs" "$@") || return
	if [ -n "$has_perf" ]; then
		perf stat -r "$runs" -e task-clock -o "$work/perf.txt" "$@" >/dev/null 2>&1
		perf=$(awk '/task-clock/ { print $1; exit }' "$work/perf.txt")
	fi
	if [ -n "$has_callgrind" ]; then
		instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 \
			>/dev/null | awk '/Collected/ { print $4 }')
	fi
	objects=$(LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -c 'generating link map')
	relocations=$(LD_DEBUG=statistics "$@" 2>&1 >/dev/null \
		| awk '/final number of relocations:/ { n = $NF } END { print n + 0 }')
	if [ -n "$has_strace" ]; then
		strace -f -c -o "$work/strace.txt" "$@" >/dev/null 2>&1
		syscalls=$(awk '/total$/ { print $4 }' "$work/strace.txt")
	fi
	# shellcheck disable=SC2086  # the four figures of startup_runs.py
	row "$name" $times "$perf" "$instructions" "$objects" "$relocations" "$syscalls"
	printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$(tr ' ' '\t' <<<"$times")" "$perf" \
		"$instructions" "$objects" "$relocations" "$syscalls" >>"$results"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
measure "transkit translate gif to bits" "$TRANSKIT" translate --to bits "$gif" "$work/out/a.bits"
measure "transkit translate gif to png" "$TRANSKIT" translate --to png "$gif" "$work/out/a.png"
# A tiny JPEG (the same 64 x 64 picture), beside libjpeg's own djpeg.
jpeg="$work/tk-logo64.jpeg"
"$TRANSKIT" translate --to jpeg "$gif" "$jpeg" >/dev/null 2>&1
measure "transkit translate jpeg to bits" "$TRANSKIT" translate --to bits "$jpeg" \
	"$work/out/j.bits"
command -v djpeg >/dev/null && measure "djpeg" djpeg -outfile "$work/out/j.ppm" "$jpeg"
# The roster loads every add-on; with only the GIF one, what the others cost.
measure "translate to bits, --addon Wicket" "$TRANSKIT" translate --addon Wicket --to bits \
	"$gif" "$work/out/w.bits"
if [ -n "$prefix" ]; then
	# The installed transkit finds its add-ons beside its library, unless
	# TRANSKIT_ADDONS names others.
	(
		unset TRANSKIT_ADDONS
		measure "installed: translate gif to bits" "$installed" translate --to bits "$gif" \
			"$work/out/b.bits"
		measure "installed: translate gif to png" "$installed" translate --to png "$gif" \
			"$work/out/b.png"
	)
fi
for program in empty-like-transkit empty-like-a-gif-translation empty-plain; do
	[ -x "$work/$program" ] && measure "$program" "$work/$program"
done
command -v giftopnm >/dev/null && measure "giftopnm" giftopnm "$gif"
[ -n "$imconvert" ] && measure "ImageMagick convert to png" "$imconvert" "$gif" "$work/out/c.png"
[ -n "$pillow" ] && measure "Pillow to png" "$python" -c \
	'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' \
	"$gif" "$work/out/d.png"

# transkit convert: the roster loads once, so a small file costs only its
# translation.
mkdir -p "$work/many"
for ((i = 0; i < 1000; i++)); do cp "$gif" "$work/many/g$i.gif"; done
/usr/bin/time -f '%U %S' -o "$work/time.txt" "$TRANSKIT" convert --to png -j 1 --no-sync \
	-o "$work/many-out" "$work/many" >/dev/null 2>&1
read -r user system < <(tail -n 1 "$work/time.txt")
awk -v u="$user" -v y="$system" 'BEGIN {
	printf "transkit convert -j 1 of 1,000 copies to png: %.3f ms CPU per file\n", (u + y) }'
rm -rf "$work/many" "$work/many-out" "$prefix"
