#!/usr/bin/env python3
"""Prints the web-safe palette's tables as the GIF add-on builds them at
compile time (translators/gif/WebSafePalette.cpp), computed here on their own
for the test that compares the two: first the 216 colours, one "R G B" line
each, then the 32768 entries of the index map addressed by the 15-bit colour
address, one per line.

    python3 tools/gen-websafe-palette.py [OUTPUT]   (default: standard output)
"""
import sys


def level(value):
    # The nearest of 0, 51, ..., 255; no value lies halfway between two.
    return (value + 25) // 51


def index_map_entry(n):
    r5, g5, b5 = n >> 10, (n >> 5) & 31, n & 31
    # The five-bit channels are widened to eight bits with low bits drawn from
    # the top bits of the other channels, as the map has always been built.
    red = (r5 << 3) | (r5 >> 2) | (g5 >> 2)
    green = (g5 << 3) | (r5 >> 2) | (b5 >> 2)
    blue = (b5 << 3) | (r5 >> 2)
    return 36 * level(red) + 6 * level(green) + level(blue)


def main():
    lines = []
    for i in range(216):
        lines.append("%d %d %d" % (51 * (i // 36), 51 * ((i // 6) % 6), 51 * (i % 6)))
    lines.extend(str(index_map_entry(n)) for n in range(32768))
    text = "\n".join(lines) + "\n"
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
