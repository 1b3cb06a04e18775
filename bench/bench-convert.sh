#!/usr/bin/env bash
# transkit convert against its peers on the GIF and XPM files of the Debian
# packages in convert-packages.txt (installed first when run as root), side
# by side in one run: convert -j 1..N, a shell loop of transkit translate,
# mogrify, xargs -P N mogrify, GNU parallel with ImageMagick's convert, a
# Pillow multiprocessing.Pool(N), and the Dask driver on a LocalCluster of N
# workers; convert -r -j 1..N over the same files laid out as a tree of
# folders; and, for scale, what the machine (N processes of arithmetic) and
# the file system (files created in one folder by N threads, no image work)
# allow by themselves. Writes results.tsv and the chart scaling.png (gnuplot) under
# $BENCH_DATA/convert, then measures the fixed costs of one file: process
# start-up, an empty program linked like transkit, CPU per file in convert,
# the GIF palettes' per-image cost.
# env: BUILD, TRANSKIT, BENCH_DATA; CONVERT_JOBS (N, default the cores, at
# most 8), CONVERT_COPIES (copies of each file, default 4), CONVERT_SUBSET
# (files for the one-process-per-file tools, default 1000), DASK_COPIES (the
# tree this many times over for convert against the Dask driver at a
# cluster's scale, default 10; 1 leaves it out)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work="$BENCH_DATA/convert"
python=/usr/bin/python3
imconvert=/usr/bin/convert
cores=$(nproc)
jobs=${CONVERT_JOBS:-$((cores < 8 ? cores : 8))}
copies=${CONVERT_COPIES:-4}
subset=${CONVERT_SUBSET:-1000}
dask_copies=${DASK_COPIES:-10}

missing=()
while read -r package; do
	case "$package" in ''|'#'*) continue ;; esac
	dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
		|| missing+=("$package")
done <"$here/convert-packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
	if [ "$(id -u)" -eq 0 ]; then
		echo "installing: ${missing[*]}"
		DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
			"${missing[@]}" >/dev/null || echo "some packages could not be installed"
	else
		echo "not installed (fewer files, peers skipped): ${missing[*]}"
	fi
fi

rm -rf "$work"
mkdir -p "$work/in" "$work/runs"
export XDG_CONFIG_HOME="$work/config"
# One flat directory of uniquely named copies, so every tool writes the same
# names; only files transkit identifies (some packages' .xpm files are
# other text) are kept, so every tool gets the same set.
find /usr/share /usr/lib \( -name '*.gif' -o -name '*.xpm' \) -type f -size -2M 2>/dev/null \
	| sort >"$work/candidates.txt"
"$TRANSKIT" identify --json --to bits $(cat "$work/candidates.txt") 2>/dev/null \
	| grep '"status":0' | sed 's/^{"file":"\([^"]*\)".*/\1/' >"$work/readable.txt"
originals=$(wc -l <"$work/readable.txt")
for ((copy = 1; copy <= copies; copy++)); do
	n=0
	while IFS= read -r file; do
		n=$((n + 1))
		cp "$file" "$work/in/c$copy-$(printf %04d $n)-$(basename "$file")"
	done <"$work/readable.txt"
done
ls "$work/in" | sed "s|^|$work/in/|" >"$work/all.txt"
head -n "$subset" "$work/all.txt" >"$work/subset.txt"
total=$(wc -l <"$work/all.txt")
echo "$originals files from $(wc -l <"$work/candidates.txt") candidates, $copies copies each:" \
	"$total files, $(du -sh "$work/in" | cut -f1); N = $jobs of $cores cores"

results="$work/results.tsv"
printf 'tool\tcores\tfiles\toutputs\tseconds\tfiles_per_s\tcpu_ms_per_file\tmax_rss_kb\n' >"$results"
# measure TOOL CORES FILES OUTDIR COMMAND...: one run, timed with
# /usr/bin/time (children's CPU included), outputs counted.
measure() {
	local tool=$1 used=$2 files=$3 out=$4
	shift 4
	rm -rf "$out"
	mkdir -p "$out"
	sync
	local start end
	start=$(date +%s.%N)
	/usr/bin/time -f '%U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/runs/$tool-$used.err"
	end=$(date +%s.%N)
	local outputs
	outputs=$(find "$out" -name '*.png' -type f | wc -l)
	# (time puts "Command exited with non-zero status" first when it did.)
	read -r user system rss < <(tail -n 1 "$work/time.txt") || { user=0 system=0 rss=0; }
	awk -v t="$tool" -v c="$used" -v f="$files" -v o="$outputs" -v s="$start" -v e="$end" \
		-v u="$user" -v y="$system" -v r="$rss" 'BEGIN {
			w = e - s; printf "%s\t%d\t%d\t%d\t%.3f\t%.0f\t%.3f\t%d\n",
			t, c, f, o, w, f / w, (u + y) * 1000 / f, r }' | tee -a "$results"
	rm -rf "$out"
}
out="$work/out"
levels=(1)
for k in 2 4 8 16; do [ "$k" -lt "$jobs" ] && levels+=("$k"); done
levels+=("$jobs")

for k in "${levels[@]}"; do
	measure "transkit-convert" "$k" "$total" "$out" \
		"$TRANSKIT" convert --to png --no-sync -j "$k" -o "$out" "$work/in"
done
# The same files as a tree of folders (as icon themes and documentation
# trees are: each copy under its package path), converted with -r into a
# mirrored tree: the outputs spread over many directories.
tree="$work/tree"
for ((copy = 1; copy <= copies; copy++)); do
	n=0
	while IFS= read -r file; do
		n=$((n + 1))
		place="$tree/c$copy$(dirname "$file")"
		mkdir -p "$place"
		ln "$work/in/c$copy-$(printf %04d $n)-$(basename "$file")" "$place/$(printf %04d $n)-$(basename "$file")"
	done <"$work/readable.txt"
done
echo "the tree: $(find "$tree" -type d | wc -l) directories"
for k in "${levels[@]}"; do
	measure "transkit-convert-tree" "$k" "$total" "$out" \
		"$TRANSKIT" convert --to png --no-sync -r -j "$k" -o "$out" "$tree"
done
# What the machine and the file system allow, without any image work: k
# processes of a fixed arithmetic loop at once (the speed-up any perfectly
# parallel job could have on these cores), and $total files created in one
# directory by k threads (the most any tool writing one flat folder gets).
if command -v cc >/dev/null && cc -O1 "$here/cpu-ceiling.c" -o "$work/cpu-ceiling" 2>/dev/null \
	&& cc -O2 -pthread "$here/files-floor.c" -o "$work/files-floor" 2>/dev/null; then
	for k in "${levels[@]}"; do
		printf 'cpu-ceiling\t%d\t0\t0\t%s\t0\t0\t0\n' "$k" "$("$work/cpu-ceiling" "$k")" \
			| tee -a "$results"
	done
	average=$(du -sb "$work/in" | awk -v n="$total" '{ printf "%d", $1 / n / 4 }')
	for k in 1 "$jobs"; do
		rm -rf "$out" && mkdir -p "$out"
		seconds=$("$work/files-floor" "$out" "$total" "$k" "$average")
		awk -v k="$k" -v f="$total" -v s="$seconds" 'BEGIN {
			printf "files-floor\t%d\t%d\t%d\t%.3f\t%.0f\t0\t0\n", k, f, f, s, f / s }' \
			| tee -a "$results"
	done
	rm -rf "$out"
fi
measure "transkit-convert-durable" "$jobs" "$total" "$out" \
	"$TRANSKIT" convert --to png -j "$jobs" -o "$out" "$work/in"
measure "transkit-translate-loop" 1 "$subset" "$out" bash -c '
	while IFS= read -r f; do
		b=${f##*/}; "$0" translate --to png "$f" "$1/${b%.*}.png" 2>/dev/null
	done <"$2"' "$TRANSKIT" "$out" "$work/subset.txt"
if [ -x "$imconvert" ] && command -v mogrify >/dev/null; then
	measure "mogrify" 1 "$total" "$out" \
		xargs -a "$work/all.txt" -d '\n' -n 1000 mogrify -path "$out" -format png
	for k in "${levels[@]}"; do
		[ "$k" -eq 1 ] && continue
		measure "xargs-mogrify" "$k" "$total" "$out" \
			xargs -a "$work/all.txt" -d '\n' -P "$k" -n 64 mogrify -path "$out" -format png
	done
	if command -v parallel >/dev/null; then
		measure "parallel-convert" "$jobs" "$subset" "$out" \
			parallel -j "$jobs" -a "$work/subset.txt" "$imconvert" {} "$out/{/.}.png"
	fi
fi
if "$python" -c 'import PIL' 2>/dev/null; then
	for k in "${levels[@]}"; do
		measure "pillow-pool" "$k" "$total" "$out" \
			"$python" "$here/convert-pillow.py" "$k" "$work/all.txt" "$out"
	done
fi
if "$python" -c 'import distributed' 2>/dev/null; then
	# The driver making its own LocalCluster (start-up included), and the
	# driver against a LocalCluster already running, as a cluster is, over
	# the flat folder and over the tree.
	measure "dask-own-localcluster" "$jobs" "$total" "$out" \
		"$python" "$root/contrib/dask/transkit-dask" --transkit "$TRANSKIT" --workers "$jobs" \
		--to png --no-sync -o "$out" "$work/in"
	# dask_running TOOL ARGUMENT...: the driver on a running LocalCluster.
	dask_running() {
		local tool=$1 seconds code outputs
		shift
		rm -rf "$out"
		mkdir -p "$out"
		read -r seconds code < <("$python" "$here/convert-dask-cluster.py" "$jobs" "$python" \
			"$root/contrib/dask/transkit-dask" --transkit "$TRANSKIT" --scheduler '{scheduler}' \
			--to png --no-sync -o "$out" "$@" 2>"$work/runs/$tool.err")
		outputs=$(find "$out" -name '*.png' -type f | wc -l)
		awk -v t="$tool" -v n="$jobs" -v f="$total" -v o="$outputs" -v w="${seconds:-0}" 'BEGIN {
			if (w > 0) printf "%s\t%d\t%d\t%d\t%.3f\t%.0f\t0\t0\n", t, n, f, o, w, f / w }' \
			| tee -a "$results"
		rm -rf "$out"
	}
	dask_running "dask-localcluster" "$work/in"
	dask_running "dask-localcluster-tree" -r "$tree"
	# A job of the size a cluster is for: the tree DASK_COPIES times over
	# (hard links), convert -r -j N and the driver on a running LocalCluster
	# of N, one after the other.
	if [ "$dask_copies" -gt 1 ]; then
		big="$work/big-tree"
		for ((copy = 1; copy <= dask_copies; copy++)); do
			mkdir -p "$big/d$copy"
			cp -al "$tree/." "$big/d$copy/"
		done
		bigTotal=$((total * dask_copies))
		measure "transkit-convert-big-tree" "$jobs" "$bigTotal" "$out" \
			"$TRANSKIT" convert --to png --no-sync -r -j "$jobs" -o "$out" "$big"
		savedTotal=$total
		total=$bigTotal
		dask_running "dask-localcluster-big-tree" -r "$big"
		total=$savedTotal
		rm -rf "$big"
	fi
fi

# The goals, from the table.
awk -F'\t' -v n="$jobs" '
	NR > 1 { rate[$1 "@" $2] = $6; cpu[$1 "@" $2] = $7; rss[$1 "@" $2] = $8; seconds[$1 "@" $2] = $5
		files[$1 "@" $2] = $3
		made[$1 "@" $2] = $4 / $5 }
	END {
		one = rate["transkit-convert@1"]; all = rate["transkit-convert@" n]
		printf "convert -j %d: %.0f files/s, %.2f x -j 1 (goal >= %.1f)\n", n, all, all / one, 0.7 * n
		for (key in rate) if (key ~ /^transkit-convert-tree@/) {
			k = substr(key, index(key, "@") + 1)
			line = sprintf("  as a tree of folders, -j %d: %.0f files/s, %.2f x -j 1 (goal >= %.1f)", k, rate[key], rate[key] / rate["transkit-convert-tree@1"], 0.7 * k)
			if (seconds["cpu-ceiling@" k] > 0) line = line sprintf("; the machine: %.2f x for %d processes of pure arithmetic", k * seconds["cpu-ceiling@1"] / seconds["cpu-ceiling@" k], k)
			tree[k] = line
		}
		for (k = 1; k <= 1024; k++) if (k in tree) print tree[k]
		if (rate["files-floor@" n]) printf "  the file system alone: %.0f files/s created in one folder by %d threads, %.0f by 1 (any tool writing one flat folder)\n", rate["files-floor@" n], n, rate["files-floor@1"]
		printf "  vs shell loop of translate: %.1f x (goal >= 10)\n", all / rate["transkit-translate-loop@1"]
		if (rate["pillow-pool@" n]) printf "  vs Pillow pool of %d: %.2f x (goal > 1); per file converted %.2f x (Pillow reads fewer)\n", n, all / rate["pillow-pool@" n], made["transkit-convert@" n] / made["pillow-pool@" n]
		if (rate["xargs-mogrify@" n]) printf "  vs xargs -P %d mogrify: %.2f x (goal > 1)\n", n, all / rate["xargs-mogrify@" n]
		printf "  CPU per file: %.3f ms at -j 1, %.3f ms at -j %d (goal <= 0.5; Pillow %.3f)\n",
			cpu["transkit-convert@1"], cpu["transkit-convert@" n], n, cpu["pillow-pool@1"]
		printf "  peak RSS %d KB at -j %d\n", rss["transkit-convert@" n], n
		if (rate["dask-localcluster@" n]) printf "  Dask on a running LocalCluster of %d: %.2f x the time of convert -j %d (goal <= 1.3); %.2f x with the cluster'"'"'s start-up\n", n, all / rate["dask-localcluster@" n], n, all / rate["dask-own-localcluster@" n]
		if (rate["dask-localcluster-tree@" n]) printf "  as a tree of folders: Dask %.2f x the time of convert -r -j %d (goal <= 1.3)\n", rate["transkit-convert-tree@" n] / rate["dask-localcluster-tree@" n], n
		if (rate["dask-localcluster-big-tree@" n]) printf "  on %d files (a tree of folders): Dask %.2f x the time of convert -r -j %d (goal <= 1.3), %.0f against %.0f files/s\n", files["dask-localcluster-big-tree@" n], rate["transkit-convert-big-tree@" n] / rate["dask-localcluster-big-tree@" n], n, rate["dask-localcluster-big-tree@" n], rate["transkit-convert-big-tree@" n]
	}' "$results"

if command -v gnuplot >/dev/null; then
	for tool in transkit-convert transkit-convert-tree pillow-pool xargs-mogrify; do
		awk -F'\t' -v t="$tool" '$1 == t { print $2, $6 }' "$results" >"$work/$tool.dat"
	done
	awk -F'\t' -v n="$jobs" '$1 == "mogrify" { print 1, $6 } $1 == "xargs-mogrify" { }' \
		"$results" >>"$work/xargs-mogrify.dat"
	sort -n -o "$work/xargs-mogrify.dat" "$work/xargs-mogrify.dat"
	# The machine's ceiling drawn from the tree run at one thread: what a
	# perfectly parallel job would reach on these cores.
	awk -F'\t' '$1 == "cpu-ceiling" { t[$2] = $5 } $1 == "transkit-convert-tree" && $2 == 1 { r = $6 }
		END { for (k in t) if (t[k] > 0 && r > 0) print k, r * k * t[1] / t[k] }' "$results" \
		| sort -n >"$work/ceiling.dat"
	awk -F'\t' '($1 ~ /translate-loop|parallel-convert|dask|durable/ && $1 !~ /-tree/) || ($1 == "files-floor" && $2 > 1) { print $2, $6, $1 }' \
		"$results" >"$work/points.dat"
	pillow=$(awk -F'\t' '$1 == "pillow-pool" { printf "%d of %d", $4, $3; exit }' "$results")
	gnuplot <<PLOT
set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output "$work/scaling.png"
set title "$total real GIF and XPM files from Debian packages to PNG ($cores-core machine)"
set xlabel "cores (threads or processes)"
set ylabel "files per second"
set key top left
set grid
set logscale x 2
set xrange [0.8:$((jobs * 2))]
set yrange [0:*]
plot "$work/transkit-convert.dat" with linespoints lw 2 pt 7 title "transkit convert -j N (one flat folder)", \
     "$work/transkit-convert-tree.dat" with linespoints lw 2 pt 7 title "transkit convert -r -j N (a tree of folders)", \
     "$work/ceiling.dat" with lines lw 1 dt 2 lc rgb "#777777" title "the machine's ceiling (N processes of arithmetic)", \
     "$work/pillow-pool.dat" with linespoints lw 2 pt 5 title "Pillow multiprocessing.Pool(N) (converts $pillow)", \
     "$work/xargs-mogrify.dat" with linespoints lw 2 pt 9 title "mogrify (xargs -P N)", \
     "$work/points.dat" using 1:2:3 with labels point pt 13 offset 1,0.6 left notitle
PLOT
	echo "chart: $work/scaling.png"
fi

echo "-- fixed costs of one file"
tiny="$root/tests/fixtures/gif/cscope-folder.gif"
runs=200
start=$(date +%s.%N)
/usr/bin/time -f '%U %S' -o "$work/time.txt" bash -c \
	'for ((i = 0; i < $1; i++)); do "$0" translate --to png "$2" "$3"; done' \
	"$TRANSKIT" "$runs" "$tiny" "$work/tiny.png"
end=$(date +%s.%N)
read -r user system < <(tail -n 1 "$work/time.txt")
awk -v r="$runs" -v s="$start" -v e="$end" -v u="$user" -v y="$system" 'BEGIN {
	printf "transkit translate of a %s: %.2f ms wall, %.2f ms CPU per run\n", "225-byte GIF",
		(e - s) * 1000 / r, (u + y) * 1000 / r }'
libraries=$(ldd "$TRANSKIT" | grep -c '=>')
echo "transkit links $libraries libraries: $(ldd "$TRANSKIT" | awk '/=>/ { printf "%s ", $1 }')"
if command -v cc >/dev/null; then
	echo 'int main(void) { return 0; }' >"$work/empty.c"
	linked=$(ldd "$TRANSKIT" | awk '/=>/ && $3 ~ /^\// { print $3 }')
	cc "$work/empty.c" -o "$work/empty-like-transkit" -Wl,--no-as-needed $linked \
		$(for library in $linked; do printf -- '-Wl,-rpath,%s ' "$(dirname "$library")"; done) \
		2>/dev/null
	cc "$work/empty.c" -o "$work/empty-plain" 2>/dev/null
	for program in empty-like-transkit empty-plain; do
		[ -x "$work/$program" ] || continue
		start=$(date +%s.%N)
		for ((i = 0; i < runs; i++)); do "$work/$program"; done
		end=$(date +%s.%N)
		awk -v p="$program" -v r="$runs" -v s="$start" -v e="$end" \
			'BEGIN { printf "%s: %.2f ms per run\n", p, (e - s) * 1000 / r }'
	done
fi
# The GIF encoder's palettes on 256 x 256 images, in one process (convert
# -j 1): the per-image cost of building each palette's colour map.
mkdir -p "$work/palette"
"$python" - "$work/palette" <<'PY'
import struct, sys
w = h = 256
header = struct.pack(">I4fIII", 0x62697473, 0.0, 0.0, float(w - 1), float(h - 1), w * 4, 0x2008, w * h * 4)
pixels = bytearray()
for y in range(h):
	for x in range(w):
		pixels += bytes((x, y, (x * y) & 0xFF, 0xFF))
for i in range(100):
	with open("%s/p%03d.bits" % (sys.argv[1], i), "wb") as stream:
		stream.write(header + bytes(pixels))
PY
for palette in websafe greyscale system optimized; do
	rm -rf "$work/palette-out"
	/usr/bin/time -f '%U %S' -o "$work/time.txt" "$TRANSKIT" convert --to gif -j 1 --no-sync \
		--set palette=$palette -o "$work/palette-out" "$work/palette" 2>/dev/null
	read -r user system < <(tail -n 1 "$work/time.txt")
	awk -v p="$palette" -v u="$user" -v y="$system" \
		'BEGIN { printf "GIF encode of 256 x 256, palette %s: %.2f ms CPU per image\n", p, (u + y) * 1000 / 100 }'
done
rm -rf "$work/in" "$work/tree" "$work/palette" "$work/palette-out"
