#!/usr/bin/env python3
"""Prints what a viewer shows of an animation, as Pillow reads it: one line
per stretch of time in which the picture stays the same, "START END DIGEST",
milliseconds and the SHA-1 of the RGBA pixels (every fully transparent pixel
taken as 0, 0, 0, 0). Consecutive frames that show the same picture make one
line, so an encoder that merges a frame that changes nothing into the one
before tells the same. Then a line "plays N" or "plays forever": a GIF's
loop count N plays N + 1 times, a GIF without one once; WebP stores the
plays themselves.

The durations of a WebP file's frames come from libwebp's webpinfo, which
parses the container itself: Pillow 9 gives each WebP frame the duration of
the frame before it.

Given a frame list OUT.json that `transkit translate --via kmed --compose`
wrote, it reads the composed frames it names with their delays instead, and
the loop count as a GIF's: so the pictures an add-on composes are compared
at each time, whatever Pillow makes of the animation itself."""
import hashlib
import json
import os
import re
import subprocess
import sys

from PIL import Image, ImageSequence


def digest(frame):
    rgba = frame.convert("RGBA")
    data = bytearray(rgba.tobytes())
    for i in range(0, len(data), 4):
        if data[i + 3] == 0:
            data[i:i + 4] = b"\0\0\0\0"
    return hashlib.sha1(bytes(data)).hexdigest()


def webp_durations(path):
    text = subprocess.run(["webpinfo", path], check=True, capture_output=True,
                          text=True).stdout
    return [int(found) for found in re.findall(r"Duration: *(\d+)", text)]


def print_stretches(shown):
    """Prints the stretches of time of frames shown as (duration, digest) in
    order, one that shows the picture before lengthening its stretch."""
    time = 0
    stretches = []
    for duration, picture in shown:
        if stretches and stretches[-1][2] == picture:
            stretches[-1][1] = time + duration
        else:
            stretches.append([time, time + duration, picture])
        time += duration
    for start, end, picture in stretches:
        print(start, end, picture)


def frame_list(path):
    with open(path) as listed:
        frames = json.load(listed)
    shown = []
    for frame in frames["frames"]:
        with Image.open(os.path.join(os.path.dirname(path), frame["file"])) as picture:
            shown.append((frame["delay_ms"], digest(picture)))
    print_stretches(shown)
    loop = frames["loop"]
    print("plays", "forever" if loop == 0 else (loop + 1 if loop is not None else 1))


def main():
    if sys.argv[1].endswith(".json"):
        frame_list(sys.argv[1])
        return
    image = Image.open(sys.argv[1])
    durations = webp_durations(sys.argv[1]) if image.format == "WEBP" else None
    shown = []
    for index, frame in enumerate(ImageSequence.Iterator(image)):
        if durations is not None:
            duration = durations[index] if index < len(durations) else 0
        else:
            duration = int(frame.info.get("duration", 0))
        shown.append((duration, digest(frame)))
    print_stretches(shown)
    loop = image.info.get("loop")
    if loop == 0:
        plays = "forever"
    elif image.format == "WEBP":
        plays = loop if loop is not None else 1
    else:
        plays = loop + 1 if loop is not None else 1
    print("plays", plays)


main()
