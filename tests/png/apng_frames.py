#!/usr/bin/python3
# Pillow as the peer of the animated PNG tests.
#   apng_frames.py info APNG           frames, plays and each frame's duration (ms)
#   apng_frames.py same APNG FRAME...  whether Pillow's frames of APNG equal the
#                                      pictures FRAME... (any file Pillow reads,
#                                      an animated one giving all its frames), as
#                                      RGBA; prints the first difference
#   apng_frames.py looks APNG FRAME... the same, but the colour of a pixel of
#                                      alpha 0 is not compared (a GIF's
#                                      transparent pixels have none)
import sys

from PIL import Image, ImageSequence


def frames_of(path):
    image = Image.open(path)
    skip = 1 if image.info.get("default_image") else 0
    pictures = []
    for index, frame in enumerate(ImageSequence.Iterator(image)):
        if index >= skip:
            pictures.append((frame.convert("RGBA").tobytes(), frame.info.get("duration")))
    return image, pictures


def visible(rgba):
    out = bytearray(rgba)
    for at in range(0, len(out), 4):
        if out[at + 3] == 0:
            out[at:at + 3] = b"\0\0\0"
    return bytes(out)


def main():
    command, path = sys.argv[1], sys.argv[2]
    image, frames = frames_of(path)
    if command == "info":
        durations = " ".join(str(int(round(d or 0))) for _, d in frames)
        print(len(frames), image.info.get("loop"), durations)
        return 0
    wanted = []
    for other in sys.argv[3:]:
        wanted.extend(picture for picture, _ in frames_of(other)[1])
    if len(wanted) != len(frames):
        print("frames: %d, wanted %d" % (len(frames), len(wanted)))
        return 1
    width = image.size[0]
    for index, ((got, _), want) in enumerate(zip(frames, wanted)):
        if command == "looks":
            got, want = visible(got), visible(want)
        if got != want:
            at = next(i for i in range(len(got)) if got[i] != want[i]) // 4
            print("frame %d differs at (%d, %d): %s, wanted %s" % (index, at % width,
                at // width, tuple(got[at * 4:at * 4 + 4]), tuple(want[at * 4:at * 4 + 4])))
            return 1
    print("same")
    return 0


sys.exit(main())
