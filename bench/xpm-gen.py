#!/usr/bin/env python3
"""Deterministic inputs of the XPM benchmarks.

usage: xpm-gen.py xpm OUT WIDTH HEIGHT COLORS [CPP]  an XPM (cpp 2 unless
                                                    given), hex colours
       xpm-gen.py bits OUT WIDTH HEIGHT COLORS  a B_RGBA32 bitmap stream
Pixels take the colours in a fixed scrambled order, so every colour occurs
and runs of equal pixels are short.
"""
import struct
import sys


def color_of(i):
    return (i * 2654435761) & 0xFFFFFF


def pixel_indices(width, height, colors):
    for y in range(height):
        yield [((x * 7919 + y * 104729) ^ (y * 31)) % colors for x in range(width)]


def write_xpm(out, width, height, colors, cpp=2):
    digits = [chr(c) for c in range(35, 127) if chr(c) not in '"\\']
    base = len(digits)
    assert colors <= base ** cpp
    codes = ["".join(digits[i // base ** k % base] for k in range(cpp)) for i in range(colors)]
    with open(out, "w", encoding="ascii") as f:
        f.write("/* XPM */\nstatic char *bench[] = {\n")
        f.write(f'"{width} {height} {colors} {cpp}",\n')
        for i, code in enumerate(codes):
            f.write(f'"{code} c #{color_of(i):06X}",\n')
        rows = pixel_indices(width, height, colors)
        for y, row in enumerate(rows):
            end = "\n" if y == height - 1 else ",\n"
            f.write('"' + "".join(codes[i] for i in row) + '"' + end)
        f.write("};\n")


def write_bits(out, width, height, colors):
    header = struct.pack(">I4f3I", 0x62697473, 0.0, 0.0, width - 1.0, height - 1.0,
                         4 * width, 0x2008, 4 * width * height)
    table = [struct.pack("<I", 0xFF000000 | color_of(i)) for i in range(colors)]
    with open(out, "wb") as f:
        f.write(header)
        for row in pixel_indices(width, height, colors):
            f.write(b"".join(table[i] for i in row))


def main():
    kind, out = sys.argv[1], sys.argv[2]
    numbers = [int(value) for value in sys.argv[3:]]
    (write_xpm if kind == "xpm" else write_bits)(out, *numbers)


if __name__ == "__main__":
    main()
