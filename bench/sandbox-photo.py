#!/usr/bin/env python3
"""Writes a photo-like bitmap stream (bits) without any imaging library:
smooth colour fields, soft edges and a little deterministic grain, so that a
palette has to be fitted to it, as to a photograph.

usage: sandbox-photo.py WIDTH HEIGHT OUT.bits"""
import math
import struct
import sys


def main():
    width, height, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    header = struct.pack(">4sffffIII", b"bits", 0.0, 0.0, float(width - 1), float(height - 1),
                         4 * width, 0x2008, 4 * width * height)
    row = bytearray(4 * width)
    seed = 12345
    with open(out, "wb") as stream:
        stream.write(header)
        for y in range(height):
            v = y / height
            for x in range(width):
                u = x / width
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                grain = (seed >> 16) % 9 - 4
                r = 128 + 100 * math.sin(3.1 * u + 1.7 * v) + grain
                g = 120 + 90 * math.cos(2.3 * v - 1.1 * u * u) + grain
                b = 110 + 80 * math.sin(5.0 * u * v + 0.5) + grain
                i = 4 * x
                row[i] = max(0, min(255, int(b)))
                row[i + 1] = max(0, min(255, int(g)))
                row[i + 2] = max(0, min(255, int(r)))
                row[i + 3] = 255
            stream.write(row)


if __name__ == "__main__":
    main()
