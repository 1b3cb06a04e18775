#!/usr/bin/env bash
# The Python module (python/) against Pillow and the C++ library: read and
# write, threads, per-call overhead, the memory of a long animation's frames
# (bench/python_bench.py). Skipped when the module, Pillow or NumPy is not there.
# env: BUILD, BENCH_DATA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$BUILD/python/transkit" ]; then
	echo "the Python module is not built; skipped"
	exit 0
fi
if ! /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null; then
	echo "python3-pil or python3-numpy missing; skipped"
	exit 0
fi
PYTHONPATH="$BUILD/python" PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 "$here/python_bench.py" \
	--work "$BENCH_DATA/python" --call-bench "$BUILD/bin/python_call_bench" "$@"
