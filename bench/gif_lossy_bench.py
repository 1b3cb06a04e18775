"""Lossy LZW and the size target of transkit's GIF writer beside gifsicle.

Animations: the animated GIFs of the tests' corpus and those installed under
/usr/share, /usr/lib and /usr/libexec (bench/lossy-packages.txt brings them),
each written by transkit (one translate, GIF -> composed kmed -> GIF inside
the host, palette optimized, optimize=3, lossy=80) and by gifsicle -O3
--lossy=80: total size, time, and the mean PSNR of the
composed frames (composed by transkit --via kmed --compose, the composer
bench-compose-real.sh holds against ImageMagick, and read by Pillow; on
black) against the input's. (Pillow's own composition restores disposal-2
areas to the background colour where browsers clear them, so it is not
used.)
Stills: a photo -> GIF with palette=best optimize=3 (and lossy=80) beside pngquant ->
gifsicle -O3 --lossy=80, size and PSNR against the photo. max-size: the 20
largest animations at targets of 50 % and 25 % of their size: every result
at or under its target, and its PSNR beside that of the least lossy level
(0, 10, ... 200) that fits, found by a scan.
"""
import argparse
import glob
import json
import math
import os
import shutil
import subprocess
import time

import numpy as np
from PIL import Image

ROOTS = ["/usr/share", "/usr/lib", "/usr/libexec"]
PSNR_CAP = 60.0


def animated_gifs(source):
    found = [os.path.join(source, "samples/animated.gif")]
    found += sorted(glob.glob(os.path.join(source, "tests/fixtures/gif/*.gif")))
    for root in ROOTS:
        for directory, _, files in os.walk(root):
            for name in sorted(files):
                if name.lower().endswith(".gif"):
                    found.append(os.path.join(directory, name))
    result = []
    seen = set()
    for path in found:
        real = os.path.realpath(path)
        if real in seen:
            continue
        seen.add(real)
        try:
            if getattr(Image.open(path), "n_frames", 1) > 1:
                result.append(path)
        except Exception:
            pass
    return result


TRANSKIT = None
WORK = None


def frames(path):
    directory = os.path.join(WORK, "composed")
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    subprocess.run([TRANSKIT, "translate", "--to", "png", "--via", "kmed", "--compose", path,
                    os.path.join(directory, "f")], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)
    listing = json.load(open(os.path.join(directory, "f.json")))
    out = []
    start = 0
    for frame in listing["frames"]:
        rgba = np.asarray(Image.open(os.path.join(directory, frame["file"])).convert("RGBA"),
                          dtype=np.float64)
        out.append((start, rgba[..., :3] * (rgba[..., 3:4] / 255.0)))
        start += frame["delay"]
    return out


def shown_at(sequence, time):
    """The frame on screen at time: the last that starts at or before it."""
    shown = sequence[0][1]
    for start, frame in sequence:
        if start > time:
            break
        shown = frame
    return shown


def psnr(reference, other):
    a, b = frames(reference), frames(other)
    if any(x[1].shape != y[1].shape for x, y in zip(a, b)):
        return None
    if len(a) == len(b):
        pairs = [(x[1], y[1]) for x, y in zip(a, b)]
    else:
        # gifsicle joins a frame to the one before when it changes nothing,
        # adding up their delays: the frames are held against each other at
        # each time one of them starts.
        times = sorted({t for t, _ in a} | {t for t, _ in b})
        pairs = [(shown_at(a, t), shown_at(b, t)) for t in times]
    mse = np.mean([np.mean((x - y) ** 2) for x, y in pairs])
    return PSNR_CAP if mse == 0 else min(PSNR_CAP, 10 * math.log10(255 * 255 / mse))


def still_psnr(reference, other):
    a = np.asarray(Image.open(reference).convert("RGB"), dtype=np.float64)
    b = np.asarray(Image.open(other).convert("RGB"), dtype=np.float64)
    mse = np.mean((a - b) ** 2)
    return PSNR_CAP if mse == 0 else 10 * math.log10(255 * 255 / mse)


def run(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - start


# The writer's settings beside every level or target: the optimizer's.
OPTIMIZE = ["palette=optimized", "optimize=3"]


def transkit_gif(transkit, gif, out, work, settings):
    """One transkit process, the GIF add-on alone loaded (as a user who only
    writes GIFs would run it): a GIF written to GIF keeps its frames (the
    host reads them composed into kmed and hands them to the writer)."""
    command = [transkit, "translate", "--addon", "Wicket", "--to", "gif"]
    for setting in settings:
        command += ["--set", setting]
    return run(command + [gif, out])


def animations(args, gifs, work):
    rows = []
    for n, gif in enumerate(gifs):
        ours = os.path.join(work, "ours-%d.gif" % n)
        theirs = os.path.join(work, "gifsicle-%d.gif" % n)
        exact = os.path.join(work, "exact-%d.gif" % n)
        plain = os.path.join(work, "gifsicle-O3-%d.gif" % n)
        transkit_gif(args.transkit, gif, exact, work, OPTIMIZE)
        run(["gifsicle", "-O3", gif, "-o", plain])
        t_ours = transkit_gif(args.transkit, gif, ours, work, OPTIMIZE + ["lossy=80"])
        t_theirs = run(["gifsicle", "-O3", "--lossy=80", gif, "-o", theirs])
        rows.append({
            "gif": gif, "input": os.path.getsize(gif),
            "exact": os.path.getsize(exact), "plain": os.path.getsize(plain),
            "ours": os.path.getsize(ours), "theirs": os.path.getsize(theirs),
            "t_ours": t_ours, "t_theirs": t_theirs,
            "p_ours": psnr(gif, ours), "p_theirs": psnr(gif, theirs),
        })
    both = [r for r in rows if r["p_ours"] is not None and r["p_theirs"] is not None]
    total = lambda key: sum(r[key] for r in rows)
    mean = lambda key: sum(r[key] for r in both) / max(1, len(both))
    print("animations: %d (%d composed to the same screen in both)" % (len(rows), len(both)))
    print("  input total          %9d bytes" % total("input"))
    print("  without lossy: transkit %7d bytes, gifsicle -O3 %d bytes"
          % (total("exact"), total("plain")))
    print("  transkit optimize=3 lossy=80 %9d bytes  %.2f s  mean PSNR %.2f dB"
          % (total("ours"), total("t_ours"), mean("p_ours")))
    print("  gifsicle -O3 --lossy=80 %6d bytes  %.2f s  mean PSNR %.2f dB"
          % (total("theirs"), total("t_theirs"), mean("p_theirs")))
    print("  lossy=80 keeps of the file without lossy: transkit %.3f, gifsicle %.3f"
          % (total("ours") / total("exact"), total("theirs") / total("plain")))
    larger = [r for r in rows if r["ours"] > 1.02 * r["theirs"]]
    print("  files over 1.02 x gifsicle's: %d" % len(larger))
    for r in sorted(larger, key=lambda r: r["theirs"] - r["ours"])[:5]:
        print("    %s: %d against %d" % (r["gif"], r["ours"], r["theirs"]))
    print("  size <= gifsicle total: %s; PSNR >= gifsicle - 0.3 dB: %s; time <= gifsicle: %s"
          % ("met" if total("ours") <= total("theirs") else "not met",
             "met" if mean("p_ours") >= mean("p_theirs") - 0.3 else "not met",
             "met" if total("t_ours") <= total("t_theirs") else "not met"))


def stills(args, work):
    photo = args.photo
    png = os.path.join(work, "photo.png")
    run([args.transkit, "translate", "--to", "png", photo, png])
    results = []
    for name, settings in [("transkit palette=best", ["palette=best"]),
                           ("transkit palette=best optimize=3", ["palette=best", "optimize=3"]),
                           ("transkit palette=best optimize=3 lossy=80",
                            ["palette=best", "optimize=3", "lossy=80"])]:
        out = os.path.join(work, "still-%d.gif" % len(results))
        command = [args.transkit, "translate", "--to", "gif"]
        for setting in settings:
            command += ["--set", setting]
        took = run(command + [png, out])
        results.append((name, os.path.getsize(out), still_psnr(png, out), took))
    quantized = os.path.join(work, "pngquant.png")
    took = run(["pngquant", "--force", "--output", quantized, "256", png])
    plain = os.path.join(work, "pngquant.gif")
    took += run([args.transkit, "translate", "--to", "gif", "--set", "palette=optimized",
                 quantized, plain])
    lossy = os.path.join(work, "pngquant-lossy.gif")
    took += run(["gifsicle", "-O3", "--lossy=80", plain, "-o", lossy])
    results.append(("pngquant -> gifsicle -O3 --lossy=80", os.path.getsize(lossy),
                    still_psnr(png, lossy), took))
    print("still: %s" % os.path.basename(photo))
    for name, size, quality, took in results:
        print("  %-38s %8d bytes  PSNR %.2f dB  %.2f s" % (name, size, quality, took))
    ours, theirs = results[2], results[3]
    print("  optimize=3 <= today's size: %s"
          % ("met" if results[1][1] <= results[0][1] else "not met"))
    print("  lossy=80 <= pngquant -> gifsicle size: %s; PSNR no worse: %s"
          % ("met" if ours[1] <= theirs[1] else "not met",
             "met" if ours[2] >= theirs[2] else "not met"))


def size_targets(args, gifs, work):
    chosen = sorted(gifs, key=os.path.getsize, reverse=True)[:20]
    over = 0
    refused = 0
    gaps = []
    unscanned = 0
    print("max-size: %d animations, targets 50 %% and 25 %% of their size" % len(chosen))
    for n, gif in enumerate(chosen):
        scan = []
        for level in range(0, 201, 10):
            out = os.path.join(work, "scan-%d.gif" % level)
            transkit_gif(args.transkit, gif, out, work, OPTIMIZE + ["lossy=%d" % level])
            scan.append((level, os.path.getsize(out), psnr(gif, out)))
        for share in (50, 25):
            target = os.path.getsize(gif) * share // 100
            out = os.path.join(work, "target-%d-%d.gif" % (n, share))
            done = subprocess.run([args.transkit, "translate", "--addon", "Wicket", "--to", "gif",
                                   "--set", "palette=optimized", "--set", "optimize=3",
                                   "--set", "max-size=%d" % target, gif, out],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                print("  %s at %d %%: refused: %s" % (gif, share, done.stderr.strip()))
                refused += 1
                continue
            size = os.path.getsize(out)
            if size > target:
                over += 1
            quality = psnr(gif, out)
            fitting = [s for s in scan if s[1] <= target and s[2] is not None]
            if not fitting or quality is None:
                unscanned += 1
                line = "no lossy level fits"
            else:
                best = min(fitting, key=lambda s: s[0])
                gaps.append(best[2] - quality)
                line = "scan: lossy %d, %.2f dB" % (best[0], best[2])
            print("  %-60s %3d %%: %7d <= %7d  %s dB  (%s)"
                  % (gif[-60:], share, size, target,
                     "%.2f" % quality if quality is not None else "n/a", line))
    print("  refused (even lossy 200 with 2 colours too large): %d of %d; results over their "
          "target: %d" % (refused, 2 * len(chosen), over))
    if gaps:
        print("  PSNR below the scan's level: worst %.2f dB, mean %.2f dB (%d results; %d "
              "needed fewer colours)" % (max(gaps), sum(gaps) / len(gaps), len(gaps), unscanned))
        print("  every result <= target: %s; within 1 dB of the scan: %s"
              % ("met" if over == 0 else "not met", "met" if max(gaps) <= 1.0 else "not met"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--photo", default="/usr/share/matplotlib/mpl-data/sample_data/"
                        "grace_hopper.jpg")
    args = parser.parse_args()
    global TRANSKIT, WORK
    TRANSKIT, WORK = args.transkit, args.work
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    gifs = animated_gifs(args.source)
    animations(args, gifs, args.work)
    if os.path.exists(args.photo) and shutil.which("pngquant"):
        stills(args, args.work)
    else:
        print("still: %s or pngquant missing; skipped" % args.photo)
    size_targets(args, gifs, args.work)


if __name__ == "__main__":
    main()
