#!/usr/bin/env python3
"""The Python module against Pillow and against the C++ library, in one run.

- read of a 4096 x 4096 GIF against numpy.asarray(Image.open(p).convert("RGBA"));
- write(..., to="gif", palette="best") of a photo against Pillow's quantize
  and save, with the PSNR of each against the photo;
- 8 Python threads translating 2,000 small files against one thread;
- the per-call overhead of transkit.translate of bytes over the same
  translation through the C++ library (python_call_bench);
- the peak RSS growth of iterating a 1,000-frame animation, in canvases.

Times are the least of several runs. Prints a Markdown table.
"""

import argparse
import io
import os
import resource
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy
from PIL import Image

import transkit

ASTRONAUT = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"


def best_of(runs, call):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def photo(size):
    """The astronaut of python3-skimage (512 x 512) at size, else a
    deterministic photo-like picture."""
    if os.path.exists(ASTRONAUT):
        with Image.open(ASTRONAUT) as image:
            image = image.convert("RGB")
            if image.size != (size, size):
                image = image.resize((size, size), Image.LANCZOS)
            return numpy.asarray(image)
    y, x = numpy.mgrid[0:size, 0:size].astype(numpy.float64) / size
    rng = numpy.random.default_rng(1)
    picture = numpy.dstack([128 + 100 * numpy.sin(6 * x + 3 * y), 128 + 90 * numpy.cos(5 * y),
                            128 + 80 * numpy.sin(4 * (x - y))]) + rng.normal(0, 6, (size, size, 3))
    return numpy.clip(picture, 0, 255).astype(numpy.uint8)


def psnr(a, b):
    mse = numpy.mean((a.astype(numpy.float64) - b.astype(numpy.float64)) ** 2)
    return 10 * numpy.log10(255 ** 2 / mse)


def bench_read(work):
    path = os.path.join(work, "big-4096.gif")
    if not os.path.exists(path):
        transkit.write(photo(4096), path, to="gif", palette="optimized")
    ours = best_of(3, lambda: transkit.read(path))
    pillow = best_of(3, lambda: numpy.asarray(Image.open(path).convert("RGBA")))
    same = (transkit.read(path) == numpy.asarray(Image.open(path).convert("RGBA"))).all()
    return ours, pillow, same


def bench_write(size=512, **settings):
    rgb = photo(size)
    data = []
    ours = best_of(5, lambda: data.append(transkit.write(rgb, None, to="gif", palette="best",
                                                         **settings)))
    ours_psnr = psnr(transkit.read(data[-1])[:, :, :3], rgb)

    def pillow_save():
        out = io.BytesIO()
        Image.fromarray(rgb).quantize(256).save(out, "GIF")
        data.append(out.getvalue())
    pillow = best_of(5, pillow_save)
    pillow_psnr = psnr(numpy.asarray(Image.open(io.BytesIO(data[-1])).convert("RGB")), rgb)
    return ours, ours_psnr, pillow, pillow_psnr


def bench_threads(work, count=2000, size=96):
    """Small files: count size x size PNG crops of the photo."""
    folder = os.path.join(work, f"small-{size}")
    os.makedirs(folder, exist_ok=True)
    picture = photo(512)
    rng = numpy.random.default_rng(2)
    files = []
    for i in range(count):
        path = os.path.join(folder, f"s{i:04d}.png")
        if not os.path.exists(path):
            x, y = rng.integers(0, 512 - size, 2)
            transkit.write(numpy.ascontiguousarray(picture[y:y + size, x:x + size]), path,
                           to="png")
        files.append(path)
    roster = transkit.Roster()

    def run(threads):
        with ThreadPoolExecutor(threads) as pool:
            list(pool.map(lambda p: roster.translate(p, "gif"), files))
    one = best_of(2, lambda: run(1))
    eight = best_of(2, lambda: run(8))
    return one, eight


OVERHEAD_CHILD = r"""
import sys, time, transkit
data = open(sys.argv[1], "rb").read()
count = int(sys.argv[2])
roster = transkit.Roster()
roster.translate(data, "png")
best = None
for _ in range(5):
    start = time.perf_counter()
    for _ in range(count):
        roster.translate(data, "png")
    took = (time.perf_counter() - start) / count
    best = took if best is None else min(best, took)
print(best * 1e6)
"""

# A small translation's own cost is mostly glibc's: the heap trimmed after
# each call and grown again for the next one's buffers, more or less often
# by what else the process holds (importing NumPy alone changes it by 4x).
# Both sides of the overhead run with the heap left untrimmed, so that they
# allocate alike and the difference is the module's.
HEAP = {"GLIBC_TUNABLES": "glibc.malloc.trim_threshold=268435456:"
                          "glibc.malloc.mmap_threshold=33554432"}


def bench_overhead(call_bench, work, count=3000):
    path = os.path.join(work, "tiny.gif")
    if not os.path.exists(path):
        transkit.write(numpy.zeros((8, 8, 3), numpy.uint8), path, to="gif")
    env = dict(os.environ, **HEAP)
    python = float(subprocess.run([sys.executable, "-c", OVERHEAD_CHILD, path, str(count)],
                                  capture_output=True, check=True, text=True, env=env).stdout)
    cpp = min(float(subprocess.run([call_bench, path, "png", str(count)], capture_output=True,
                                   check=True, text=True, env=env).stdout) for _ in range(5))
    return python / 1e6, cpp / 1e6


# The add-ons loaded and warmed on a small file before the base is taken:
# the growth is what iterating the animation costs, its decoding included.
FRAMES_CHILD = r"""
import sys, transkit

def status(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) * 1024

path, small = sys.argv[1], sys.argv[2]
list(transkit.frames(small))
# The peak set back to what the process holds now (clear_refs 5).
with open("/proc/self/clear_refs", "w") as clear:
    clear.write("5")
base = status("VmRSS")
count = 0
for frame in transkit.frames(path):
    count += 1
    canvas = frame.pixels.nbytes
print(count, status("VmHWM") - base, canvas)
"""


def bench_frames(work, count=1000, size=384):
    path = os.path.join(work, f"anim-{count}.gif")
    if not os.path.exists(path):
        y, x = numpy.mgrid[0:size, 0:size]
        backdrop = numpy.dstack([(x * 255 // size), (y * 255 // size),
                                 numpy.full((size, size), 90)]).astype(numpy.uint8)

        def pictures():
            for i in range(count):
                frame = backdrop.copy()
                at = (i * 7) % (size - 40)
                frame[at:at + 40, at:at + 40] = (255, 255, 255)
                yield frame, 40
        transkit.animate(pictures(), path, palette="optimized")
    small = os.path.join(work, "anim-small.gif")
    if not os.path.exists(small):
        transkit.animate([numpy.zeros((8, 8, 3), numpy.uint8)] * 2, small)
    out = subprocess.run([sys.executable, "-c", FRAMES_CHILD, path, small], capture_output=True,
                         check=True, text=True).stdout.split()
    frames, growth, canvas = int(out[0]), int(out[1]), int(out[2])
    return frames, growth, canvas


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--call-bench", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    rows = []
    ours, pillow, same = bench_read(args.work)
    rows.append(("read, 4096² GIF", f"{ours * 1000:.0f} ms", f"{pillow * 1000:.0f} ms (Pillow)",
                 f"{pillow / ours:.1f}× (≥ 2×)" + ("" if same else ", PIXELS DIFFER")))
    for settings in ({}, {"speed": 7}):
        ours, ours_psnr, pillow, pillow_psnr = bench_write(**settings)
        named = "".join(f", {k}={v}" for k, v in settings.items())
        rows.append((f"write palette=best{named}, 512² photo",
                     f"{ours * 1000:.0f} ms, {ours_psnr:.2f} dB",
                     f"{pillow * 1000:.0f} ms, {pillow_psnr:.2f} dB (Pillow quantize + save)",
                     f"{pillow / ours:.2f}× (≥ 1.5×), {ours_psnr - pillow_psnr:+.2f} dB (≥ +3)"))
    one, eight = bench_threads(args.work)
    rows.append(("2,000 small (96²) PNG → GIF", f"{eight:.2f} s on 8 threads", f"{one:.2f} s on 1",
                 f"{one / eight:.1f}× (≥ 5×, {os.cpu_count()} cores)"))
    python, cpp = bench_overhead(args.call_bench, args.work)
    rows.append(("per call, 8² GIF → PNG bytes", f"{python * 1e6:.1f} µs",
                 f"{cpp * 1e6:.1f} µs (C++ library)",
                 f"{(python - cpp) * 1e6:+.1f} µs (≤ 20)"))
    frames, growth, canvas = bench_frames(args.work)
    rows.append((f"frames of a {frames}-frame animation", f"{growth / 2**20:.1f} MiB peak growth",
                 f"{canvas / 2**20:.2f} MiB a canvas", f"{growth / canvas:.1f} canvases (< 3)"))
    print("| job | transkit | peer | ratio (aim) |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
