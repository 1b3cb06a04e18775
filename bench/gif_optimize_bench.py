"""The GIF optimizer (optimize=3) beside gifsicle -O3 on real animations.

Every animated GIF of the tests' corpus (tests/fixtures) and every one
installed under /usr/share, /usr/lib and /usr/libexec (gdk-pixbuf-tests and
the packages of bench/best-packages.txt), each content once: transkit reads
it into composed frames (GIF -> kmed) and writes them again (kmed -> GIF,
exact colours, optimize=3, the input's loop count, which kmed does not carry);
gifsicle -O3 rewrites the file. Reported: total
sizes, the largest ratio of one file to gifsicle's, the times (transkit's two
calls against gifsicle's one), whether the composed frames of our output equal
the input's (read back through the kit's giflib reader, and as Pillow composes
both), and the files larger than their input.
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import time

import numpy as np

ROOTS = ["/usr/share", "/usr/lib", "/usr/libexec"]


def composed_frames(transkit, gif, kmed):
    """The composed frames of a GIF as the kit's reader gives them, or None."""
    result = subprocess.run([transkit, "translate", "--to", "kmed", "--set",
                             "bool:kmed:composed=true", gif, kmed],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if result.returncode != 0:
        return None
    data = open(kmed, "rb").read()
    count = struct.unpack_from("<I", data, 44)[0]
    at = 48
    frames = []
    for _ in range(count):
        at += 12
        left, top, right, bottom = struct.unpack_from(">4f", data, at + 4)
        row_bytes, _space, size = struct.unpack_from(">3I", data, at + 20)
        at += 32
        width = int(right - left) + 1
        height = int(bottom - top) + 1
        pixels = np.frombuffer(data, np.uint8, size, at).reshape(height, row_bytes // 4, 4)
        # Blue, green, red, alpha in the stream; red first here, as Pillow.
        frames.append((int(left), int(top), pixels[:, :width][..., [2, 1, 0, 3]].copy()))
        at += size
    return frames


def same_frames(a, b):
    if a is None or b is None or len(a) != len(b):
        return False
    for (la, ta, pa), (lb, tb, pb) in zip(a, b):
        if (la, ta) != (lb, tb) or pa.shape != pb.shape:
            return False
        alpha = pa[..., 3] == pb[..., 3]
        colour = (pa[..., :3] == pb[..., :3]).all(-1) | (pa[..., 3] == 0)
        if not (alpha & colour).all():
            return False
    return True


def loop_of(gif):
    """The input's loop setting as the GIF add-on's loop: -1 without a loop block."""
    out = subprocess.run(["gifsicle", "--info", gif], capture_output=True, text=True).stdout
    for line in out.split("\n"):
        words = line.split()
        if words[:2] == ["loop", "forever"]:
            return 0
        if words[:2] == ["loop", "count"]:
            return int(words[2])
    return -1


def pillow_frames(gif):
    """The frames as Pillow composes them, or None without Pillow."""
    try:
        from PIL import Image
    except ImportError:
        return None
    image = Image.open(gif)
    frames = []
    for i in range(image.n_frames):
        image.seek(i)
        frames.append((0, 0, np.asarray(image.convert("RGBA"))))
    return frames


def animated(gif):
    out = subprocess.run(["gifsicle", "--info", gif], capture_output=True, text=True).stdout
    first = out.split("\n", 1)[0]
    words = first.split()
    try:
        return int(words[words.index("images") - 1]) > 1
    except (ValueError, IndexError):
        return False


def corpus(source):
    found = subprocess.run(["find", *ROOTS, os.path.join(source, "tests", "fixtures"), "-name",
                            "*.gif", "-type", "f"], capture_output=True, text=True).stdout
    seen = set()
    files = []
    for path in sorted({os.path.realpath(p) for p in found.split("\n") if p}):
        digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
        if digest in seen or not animated(path):
            continue
        seen.add(digest)
        files.append(path)
    return files


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return result.returncode, time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--level", default="3")
    parser.add_argument("--list", action="store_true", help="one line per file")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    files = corpus(args.source)
    totals = {"files": 0, "input": 0, "ours": 0, "gifsicle": 0, "ours s": 0.0,
              "gifsicle s": 0.0, "write s": 0.0, "identical": 0, "pillow identical": 0,
              "pillow checked": 0, "larger than input": 0, "refused": 0}
    worst = (0.0, "")
    over = []  # files over 1.02 x gifsicle -O3's
    kmed = os.path.join(args.work, "frames.kmed")
    for gif in files:
        ours = os.path.join(args.work, "ours.gif")
        theirs = os.path.join(args.work, "gifsicle.gif")
        code, gifsicle_s = timed(["gifsicle", "-O3", gif, "-o", theirs])
        if code != 0:
            continue
        code1, read_s = timed([args.transkit, "translate", "--to", "kmed", "--set",
                               "bool:kmed:composed=true", gif, kmed])
        code2, write_s = timed([args.transkit, "translate", "--to", "gif", "--set",
                                "bool:kmed:composed=true", "--set", "palette=optimized",
                                "--set", "optimize=" + args.level,
                                "--set", "loop=%d" % loop_of(gif), kmed, ours])
        if code1 != 0 or code2 != 0:
            totals["refused"] += 1
            print("refused:", gif)
            continue
        size_in = os.path.getsize(gif)
        size_ours = os.path.getsize(ours)
        size_theirs = os.path.getsize(theirs)
        totals["files"] += 1
        totals["input"] += size_in
        totals["ours"] += size_ours
        totals["gifsicle"] += size_theirs
        totals["ours s"] += read_s + write_s
        totals["gifsicle s"] += gifsicle_s
        reference = composed_frames(args.transkit, gif, kmed + ".in")
        identical = same_frames(reference, composed_frames(args.transkit, ours, kmed + ".out"))
        totals["identical"] += identical
        totals["write s"] += write_s
        theirs_frames = pillow_frames(gif)
        if theirs_frames is not None:
            totals["pillow checked"] += 1
            # Pillow reads a few inputs otherwise than giflib does (a
            # restore to background over the first frame); our frames are
            # then measured against giflib's reading of the input.
            pillow_same = same_frames(theirs_frames, pillow_frames(ours)) or same_frames(
                reference, pillow_frames(ours))
            totals["pillow identical"] += pillow_same
            if not pillow_same:
                print("differs as Pillow composes it:", gif)
        totals["larger than input"] += size_ours > size_in
        ratio = size_ours / size_theirs
        worst = max(worst, (ratio, gif))
        if ratio > 1.02:
            over.append((ratio, size_ours, size_theirs, gif))
        if args.list or not identical:
            print(f"{ratio:6.3f} {size_in:8d} {size_ours:8d} {size_theirs:8d} {write_s:6.3f} "
                  f"{'same' if identical else 'DIFFER'} {gif}")
    print(f"animated GIFs: {totals['files']} (refused {totals['refused']})")
    print(f"total bytes: input {totals['input']}, optimize={args.level} {totals['ours']}, "
          f"gifsicle -O3 {totals['gifsicle']} "
          f"(ratio {totals['ours'] / max(1, totals['gifsicle']):.4f})")
    print(f"largest per-file ratio: {worst[0]:.4f} ({worst[1]})")
    print(f"time: transkit {totals['ours s']:.2f} s (read and write; the write alone "
          f"{totals['write s']:.2f} s), gifsicle -O3 {totals['gifsicle s']:.2f} s")
    print(f"composed frames identical: {totals['identical']} of {totals['files']}")
    print(f"composed frames identical as Pillow composes them: {totals['pillow identical']} of "
          f"{totals['pillow checked']}")
    print(f"files larger than their input: {totals['larger than input']}")
    print(f"files over 1.02 x gifsicle -O3's: {len(over)}")
    for ratio, size_ours, size_theirs, gif in sorted(over, reverse=True):
        print(f"  {ratio:6.3f} {size_ours:8d} {size_theirs:8d} {gif}")
    # The same writes by one process: transkit convert over a folder of
    # the inputs (GIF -> composed kmed -> GIF inside the host).
    folder = os.path.join(args.work, "in")
    out = os.path.join(args.work, "out")
    os.makedirs(folder)
    for n, gif in enumerate(files):
        shutil.copyfile(gif, os.path.join(folder, "%04d.gif" % n))
    for jobs in ("1", str(os.cpu_count())):
        shutil.rmtree(out, ignore_errors=True)
        code, convert_s = timed([args.transkit, "convert", "-j", jobs, "--to", "gif", "--set",
                                 "palette=optimized", "--set", "optimize=" + args.level, "-o",
                                 out, folder])
        print(f"one transkit convert -j {jobs} over the {len(files)} files: {convert_s:.2f} s "
              f"(exit {code}), gifsicle -O3 one process a file {totals['gifsicle s']:.2f} s")


if __name__ == "__main__":
    main()
