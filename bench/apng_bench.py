#!/usr/bin/python3
# The figures of bench-apng.sh: each GIF of the corpus to APNG by transkit,
# by apngasm from the GIF's composed frames and by Pillow; the total size of
# each against apngasm's, and whether Pillow reads transkit's frames back
# equal to the GIF's (colours of fully transparent pixels aside: a GIF keeps
# none).
import argparse
import os
import shutil
import subprocess
import sys
import time

from PIL import Image, ImageSequence

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PIXBUF = "/usr/libexec/installed-tests/gdk-pixbuf"
CORPUS = [
    os.path.join(ROOT, "samples/animated.gif"),
    os.path.join(ROOT, "tests/fixtures/gif/dijit-loading.gif"),
    os.path.join(PIXBUF, "test-animation.gif"),
    os.path.join(PIXBUF, "aero.gif"),
    os.path.join(PIXBUF, "1_partyanimsm2.gif"),
]


def visible(rgba):
    out = bytearray(rgba)
    for at in range(3, len(out), 4):
        if out[at] == 0:
            out[at - 3:at] = b"\0\0\0"
    return bytes(out)


def frames_of(path):
    image = Image.open(path)
    skip = 1 if image.info.get("default_image") else 0
    return [(frame.convert("RGBA"), frame.info.get("duration", 0))
            for index, frame in enumerate(ImageSequence.Iterator(image)) if index >= skip]


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    arguments = parser.parse_args()
    shutil.rmtree(arguments.work, ignore_errors=True)
    os.makedirs(arguments.work)

    print("%-22s %6s %9s %9s %9s %6s %7s %7s %s" % ("file", "frames", "transkit", "apngasm",
          "pillow", "ratio", "t ms", "asm ms", "frames equal"))
    totals = {"transkit": 0, "apngasm": 0, "pillow": 0}
    all_equal = True
    for gif in CORPUS:
        if not os.path.exists(gif):
            print("%s: missing, skipped" % gif)
            continue
        name = os.path.splitext(os.path.basename(gif))[0]
        work = os.path.join(arguments.work, name)
        os.makedirs(work)
        composed = frames_of(gif)

        ours = os.path.join(work, "transkit.png")
        ours_time = timed([arguments.transkit, "translate", "--to", "apng", gif, ours])

        # apngasm takes each frame's delay from a .txt file beside it.
        names = []
        for index, (frame, duration) in enumerate(composed):
            path = os.path.join(work, "frame%04d.png" % index)
            frame.save(path)
            with open(os.path.join(work, "frame%04d.txt" % index), "w") as delay:
                delay.write("delay=%d/1000\n" % int(duration))
            names.append(path)
        theirs = os.path.join(work, "apngasm.png")
        asm_time = timed(["apngasm", theirs] + names)

        pillow = os.path.join(work, "pillow.png")
        first = composed[0][0]
        first.save(pillow, save_all=True, append_images=[f for f, _ in composed[1:]],
                   duration=[int(d) for _, d in composed], loop=0, disposal=0, blend=0)

        back = frames_of(ours)
        equal = len(back) == len(composed) and all(
            visible(a.tobytes()) == visible(b.tobytes()) and da == db
            for (a, da), (b, db) in zip(back, composed))
        all_equal = all_equal and equal
        sizes = {key: os.path.getsize(path) for key, path in
                 (("transkit", ours), ("apngasm", theirs), ("pillow", pillow))}
        for key in totals:
            totals[key] += sizes[key]
        print("%-22s %6d %9d %9d %9d %6.3f %7.1f %7.1f %s" % (name, len(composed),
              sizes["transkit"], sizes["apngasm"], sizes["pillow"],
              sizes["transkit"] / sizes["apngasm"], ours_time * 1000, asm_time * 1000,
              "yes" if equal else "NO"))
    print("%-22s %6s %9d %9d %9d %6.3f" % ("total", "", totals["transkit"], totals["apngasm"],
          totals["pillow"], totals["transkit"] / totals["apngasm"]))
    if not all_equal:
        print("Pillow reads other frames from a file transkit wrote")
        return 1
    return 0


sys.exit(main())
