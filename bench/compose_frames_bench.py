"""An animation's composed frames to PNG files: transkit's --via kmed
--compose beside Pillow's frame loop, for 200 and 2,000 frames.

The animations are anim_bench's (a photo background with a moving disc, a
growing bar and every 25th frame inverted), 480 x 360, written by Pillow.
transkit runs on 1 and on 6 cores (taskset), Pillow as a script that opens
the GIF and saves each frame converted to RGBA. Each run is a child process:
its wall time (best of --repeat) and its peak resident memory (GNU time). The
frames written are checked to be the same pictures both ways.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

import numpy as np
from PIL import Image

import anim_bench

PILLOW_LOOP = """
import sys
from PIL import Image, ImageSequence
source, out = sys.argv[1], sys.argv[2]
with Image.open(source) as image:
    for i, frame in enumerate(ImageSequence.Iterator(image)):
        frame.convert("RGBA").save(f"{out}/frame-{i + 1:04d}.png")
"""


def run(command):
    """Wall seconds and peak RSS in MB of one child process (GNU time's
    %M: a fork of this process would count what this one holds)."""
    measure = os.path.exists("/usr/bin/time")
    told = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"compose-bench-{os.getpid()}.rss")
    start = time.perf_counter()
    done = subprocess.run((["/usr/bin/time", "-f", "%M", "-o", told] if measure else [])
                          + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed: {done.stderr.decode(errors='replace')}")
    if not measure:
        return took, float("nan")
    with open(told) as stream:
        peak = int(stream.read().split()[-1]) / 1024.0
    os.unlink(told)
    return took, peak


def best(command, repeat, fresh):
    results = []
    for _ in range(repeat):
        fresh()
        results.append(run(command))
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--counts", default="200,2000")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    anim_bench.SIZE = (480, 360)
    cores = os.cpu_count() or 1
    six = ",".join(str(c) for c in range(min(6, cores)))
    print(f"composed frames of {anim_bench.SIZE[0]} x {anim_bench.SIZE[1]} to PNG files "
          f"(best of {args.repeat}; peak RSS of the run)")
    print(f"{'frames':>6} {'job':34} {'seconds':>8} {'peak MB':>8}")
    for count in [int(c) for c in args.counts.split(",")]:
        anim_bench.FRAMES = count
        frames = anim_bench.make_frames()
        source = os.path.join(args.work, f"anim-{count}.gif")
        frames[0].save(source, save_all=True, append_images=frames[1:], duration=40, loop=0,
                       optimize=False, disposal=1)
        del frames
        out = os.path.join(args.work, f"out-{count}")

        def fresh():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)

        ours = [args.transkit, "translate", "--to", "png", "--via", "kmed", "--compose", source,
                os.path.join(out, "frame.png")]
        rows = [("transkit, 1 core", ["taskset", "-c", "0"] + ours),
                (f"transkit, {min(6, cores)} cores", ["taskset", "-c", six] + ours),
                ("Pillow frame loop", ["/usr/bin/python3", "-c", PILLOW_LOOP, source, out])]
        results = {}
        for label, command in rows:
            results[label] = best(command, args.repeat, fresh)
            print(f"{count:6d} {label:34} {results[label][0]:8.2f} {results[label][1]:8.1f}",
                  flush=True)
        # The last run was Pillow's: its frames beside ours, a few compared.
        pillow = os.path.join(args.work, f"pillow-{count}")
        shutil.rmtree(pillow, ignore_errors=True)
        os.rename(out, pillow)
        fresh()
        run(ours)
        theirs = sorted(f for f in os.listdir(pillow) if f.endswith(".png"))
        mine = sorted(f for f in os.listdir(out) if f.endswith(".png"))
        same = len(mine) == len(theirs)
        for i in sorted({0, len(theirs) // 2, len(theirs) - 1}) if same else []:
            a = np.asarray(Image.open(os.path.join(out, mine[i])).convert("RGBA"))
            b = np.asarray(Image.open(os.path.join(pillow, theirs[i])).convert("RGBA"))
            same = same and np.array_equal(a, b)
        print(f"{count:6d} frames written: {len(mine)} and {len(theirs)}, "
              f"first, middle and last {'the same' if same else 'DIFFERENT'}")
        shutil.rmtree(pillow, ignore_errors=True)
        pillow_time = results["Pillow frame loop"][0]
        for label in rows[:2]:
            print(f"{count:6d} Pillow / {label[0]:25} {pillow_time / results[label[0]][0]:8.2f} x")
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
