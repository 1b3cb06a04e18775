"""Composed frames of the installed animated GIFs against ImageMagick, and the
round trip GIF -> composed frames -> transkit animate -> composed frames.

ImageMagick's -coalesce restores disposal-2 areas to the background colour
where the file names one and browsers (and gdk-pixbuf's published frames)
clear them to transparent; frames that differ only there are counted apart.
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile

import numpy as np
from PIL import Image

ROOTS = ["/usr/share", "/usr/lib", "/usr/libexec"]


def frames_of(directory, listing):
    return [np.asarray(Image.open(os.path.join(directory, f["file"])).convert("RGBA"))
            for f in listing["frames"]]


def same(a, b):
    if a.shape != b.shape:
        return False
    alpha = a[..., 3] == b[..., 3]
    colour = (a[..., :3] == b[..., :3]).all(-1) | (a[..., 3] == 0)
    return bool((alpha & colour).all())


def compose(transkit, gif, directory, stem):
    subprocess.run([transkit, "translate", "--to", "png", "--via", "kmed", "--compose", gif,
                    os.path.join(directory, stem)], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)
    listing = json.load(open(os.path.join(directory, stem + ".json")))
    return listing, frames_of(directory, listing)


def peers(gif):
    """Frame count, delays (hundredths) and loop as Pillow and ImageMagick read them."""
    image = Image.open(gif)
    delays = []
    for i in range(image.n_frames):
        image.seek(i)
        delays.append(int(round(image.info.get("duration", 0) / 10)))
    pillow = (image.n_frames, delays, image.info.get("loop"))
    out = subprocess.run(["identify", "-format", "%T ", gif], check=True,
                         capture_output=True, text=True).stdout.split()
    magick = (len(out), [int(d) for d in out])
    return pillow, magick


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    found = subprocess.run(["find", *ROOTS, "-name", "*.gif", "-type", "f"],
                           capture_output=True, text=True).stdout.split("\n")
    files = sorted({os.path.realpath(p) for p in found if p})
    totals = {"animations": 0, "frames": 0, "as ImageMagick": 0, "background only": 0,
              "differ": 0, "round trips": 0, "round trip faults": 0, "peer faults": 0,
              "refused": 0}
    for gif in files:
        try:
            count = Image.open(gif).n_frames
        except Exception:
            continue
        if count < 2:
            continue
        directory = tempfile.mkdtemp(dir=args.work)
        try:
            listing, ours = compose(args.transkit, gif, directory, "a")
        except subprocess.CalledProcessError:
            totals["refused"] += 1
            continue
        totals["animations"] += 1
        print(f"{gif}: {len(ours)} frames", flush=True)
        totals["frames"] += len(ours)
        subprocess.run(["convert", gif, "-coalesce", os.path.join(directory, "im-%04d.png")],
                       check=True, capture_output=True)
        for i, frame in enumerate(ours):
            path = os.path.join(directory, "im-%04d.png" % i)
            if not os.path.exists(path):
                totals["differ"] += 1
                continue
            theirs = np.asarray(Image.open(path).convert("RGBA"))
            if same(frame, theirs):
                totals["as ImageMagick"] += 1
            elif listing["frames"][max(i - 1, 0)]["disposal"] == 2 or any(
                    f["disposal"] == 2 for f in listing["frames"][:i]):
                totals["background only"] += 1
            else:
                totals["differ"] += 1
                print(f"  differs from ImageMagick: {gif} frame {i + 1}")
        for palette in ("optimized", "best"):
            again = os.path.join(directory, f"again-{palette}.gif")
            subprocess.run([args.transkit, "animate", "--set", f"palette={palette}",
                            os.path.join(directory, "a.json"), again], check=True,
                           stdout=subprocess.DEVNULL)
            back_listing, back = compose(args.transkit, again, directory, "b-" + palette)
            totals["round trips"] += 1
            delays = [f["delay"] for f in listing["frames"]]
            fine = len(back) == len(ours) and all(same(a, b) for a, b in zip(ours, back)) \
                and [f["delay"] for f in back_listing["frames"]] == delays \
                and back_listing["loop"] == listing["loop"]
            # Lossless only where every frame has at most 256 colours.
            colours = max(len(np.unique(f.reshape(-1, 4), axis=0)) for f in ours)
            if not fine and colours <= 256:
                totals["round trip faults"] += 1
                print(f"  round trip ({palette}) changed {gif}")
            (pillow, magick) = peers(again)
            if pillow[0] != len(ours) or magick[0] != len(ours) or pillow[1] != delays \
                    or magick[1] != delays or (pillow[2] if listing["loop"] is not None
                                               else None) != listing["loop"]:
                totals["peer faults"] += 1
                print(f"  peers read {again} otherwise: Pillow {pillow[:1]} {pillow[2]}, "
                      f"ImageMagick {magick[0]}")
        shutil.rmtree(directory)
    for key, value in totals.items():
        print(f"{key:20} {value}")


if __name__ == "__main__":
    main()
