#!/usr/bin/env python3
"""Writes the encoder's demo samples: samples/sunset.png and samples/sunset.bits,
the same 48 x 32 RGBA picture in both formats. The top rows fade to
transparent, a block in the middle is the chroma-key colour (0, 255, 255), and
the rest is a smooth gradient that shows off dithering.

Run from anywhere: python3 tools/make-encode-samples.py
"""
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 48, 32


def pixel(x, y):
    if 18 <= x < 30 and 12 <= y < 20:
        return (0, 255, 255, 255)
    red = 255 - (y * 255) // (HEIGHT - 1)
    green = (x * 200) // (WIDTH - 1)
    blue = 80 + (x * y) % 120
    alpha = min(255, y * 32)
    return (red, green, blue, alpha)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def write_png(path):
    raw = bytearray()
    for y in range(HEIGHT):
        raw.append(0)
        for x in range(WIDTH):
            raw.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def write_bits(path):
    row_bytes = 4 * WIDTH
    header = struct.pack(">I4fIII", 0x62697473, 0.0, 0.0, WIDTH - 1.0, HEIGHT - 1.0,
                         row_bytes, 0x2008, row_bytes * HEIGHT)
    pixels = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            red, green, blue, alpha = pixel(x, y)
            pixels.extend((blue, green, red, alpha))
    with open(path, "wb") as out:
        out.write(header + bytes(pixels))


def main():
    write_png(os.path.join(ROOT, "samples", "sunset.png"))
    write_bits(os.path.join(ROOT, "samples", "sunset.bits"))


if __name__ == "__main__":
    main()
