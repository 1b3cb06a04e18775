"""200 frames to an animated GIF: transkit animate beside gifsicle -O2.

The frames: a photo (python3-skimage's astronaut, else a gradient) reduced to
200 colours as the background, a disc of the photo's colours moving across
it, a bar that grows, and every 25th frame a flash of the whole picture, so
that cropping, transparency for unchanged pixels and full repaints all
happen. Every frame has at most 256 colours, so both encoders are lossless.
gifsicle gets the frames as a GIF written by Pillow and re-encodes them with
-O2. transkit gets them twice: as the composed 'kmed' stream of that GIF
(transkit translate --to gif, the encode alone, which is the comparison the
goal is about), and as PNG files with their list (transkit animate, which
adds the reading of 200 PNG files). The results are decoded again (transkit
--compose) and compared with the frames.
"""
import argparse
import json
import os
import subprocess
import time

import numpy as np
from PIL import Image, ImageDraw

FRAMES = 200
SIZE = (240, 180)
PHOTO = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"


def make_frames():
    if os.path.exists(PHOTO):
        photo = Image.open(PHOTO).convert("RGB").resize(SIZE, Image.LANCZOS)
    else:
        x = np.linspace(0, 255, SIZE[0])[None, :].repeat(SIZE[1], 0)
        y = np.linspace(0, 255, SIZE[1])[:, None].repeat(SIZE[0], 1)
        photo = Image.fromarray(np.stack([x, y, 255 - x], -1).astype(np.uint8))
    background = photo.quantize(200).convert("RGB")
    palette = background.getcolors(256)
    colours = [c for _, c in palette]
    frames = []
    for i in range(FRAMES):
        frame = background.copy()
        draw = ImageDraw.Draw(frame)
        cx = 20 + (i * 3) % (SIZE[0] - 40)
        cy = 30 + int(50 * np.sin(i / 12.0)) + 60
        draw.ellipse((cx - 16, cy - 16, cx + 16, cy + 16), fill=colours[i % len(colours)])
        draw.rectangle((0, SIZE[1] - 8, (i * SIZE[0]) // FRAMES, SIZE[1] - 1),
                       fill=colours[(i * 7) % len(colours)])
        if i % 25 == 24:
            frame = Image.eval(frame, lambda v: 255 - v)
        frames.append(frame)
    return frames


def timed(command, repeat):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def decoded(transkit, gif, work, stem):
    subprocess.run([transkit, "translate", "--to", "png", "--via", "kmed", "--compose", gif,
                    os.path.join(work, stem)], check=True, stdout=subprocess.DEVNULL)
    listing = json.load(open(os.path.join(work, stem + ".json")))
    return [Image.open(os.path.join(work, f["file"])).convert("RGB") for f in listing["frames"]], \
        [f["delay"] for f in listing["frames"]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    frames = make_frames()
    entries = []
    for i, frame in enumerate(frames):
        name = f"frame-{i:04d}.png"
        frame.save(os.path.join(args.work, name))
        entries.append({"file": name, "delay": 4})
    listing = os.path.join(args.work, "frames.json")
    json.dump({"loop": 0, "frames": entries}, open(listing, "w"))
    source = os.path.join(args.work, "pillow.gif")
    frames[0].save(source, save_all=True, append_images=frames[1:], duration=40, loop=0,
                   optimize=False, disposal=1)

    kmed = os.path.join(args.work, "frames.kmed")
    subprocess.run([args.transkit, "translate", "--to", "kmed", "--set",
                    "bool:kmed:composed=true", source, kmed], check=True)
    ours = os.path.join(args.work, "transkit.gif")
    animated = os.path.join(args.work, "transkit-animate.gif")
    theirs = os.path.join(args.work, "gifsicle.gif")
    results = {}
    for label, command, out in [
            ("transkit kmed -> GIF", [args.transkit, "translate", "--to", "gif", "--set",
             "bool:kmed:composed=true", "--set", "palette=optimized", kmed, ours], ours),
            ("gifsicle -O2", ["gifsicle", "--no-warnings", "-O2", source, "-o", theirs], theirs),
            ("transkit animate PNGs", [args.transkit, "animate", "--set",
             "palette=optimized", listing, animated], animated)]:
        seconds = timed(command, args.repeat)
        results[label] = (seconds, os.path.getsize(out))
    print(f"{FRAMES} frames of {SIZE[0]} x {SIZE[1]}; input GIF (Pillow) "
          f"{os.path.getsize(source)} bytes")
    for label, (seconds, size) in results.items():
        print(f"  {label:30} {seconds:7.3f} s {size:9d} bytes")
    (ours_time, ours_size), (their_time, their_size), _ = results.values()
    for gif, stem in [(ours, "check-ours"), (theirs, "check-gifsicle"),
                      (animated, "check-animate")]:
        back, delays = decoded(args.transkit, gif, args.work, stem)
        same = len(back) == FRAMES and all(
            np.array_equal(np.asarray(a), np.asarray(b)) for a, b in zip(back, frames))
        print(f"  {os.path.basename(gif)} decodes to the frames: {same}, delays "
              f"{sorted(set(delays))}")
    print("goals:")
    print(f"  {'met   ' if ours_time < their_time else 'MISSED'} faster than gifsicle -O2: "
          f"time ratio {ours_time / their_time:.2f}")
    print(f"  {'met   ' if ours_size <= 1.1 * their_size else 'MISSED'} size within 10 % of "
          f"gifsicle's: ratio {ours_size / their_size:.3f}")


if __name__ == "__main__":
    main()
