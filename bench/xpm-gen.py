#!/usr/bin/env python3
"""Deterministic inputs of the XPM benchmarks.

usage: xpm-gen.py xpm OUT WIDTH HEIGHT COLORS [CPP]  an XPM (cpp 2 unless
                                                    given), hex colours
       xpm-gen.py bits OUT WIDTH HEIGHT COLORS  a B_RGBA32 bitmap stream
       xpm-gen.py collide OUT WIDTH HEIGHT COLORS CPP  an XPM whose codes
           (CPP 3 to 6) all fall into one slot of a multiplicative hash
           table (the golden-ratio multiplier, slot = bits 29 and up of
           code * multiplier, as many slots as a half-full table needs)
       xpm-gen.py random OUT WIDTH HEIGHT COLORS CPP  the same with distinct
           codes drawn at random (fixed seed)
Pixels take the colours in a fixed scrambled order, so every colour occurs
and runs of equal pixels are short.
"""
import random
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


CODE_CHARS = [c for c in range(35, 127) if chr(c) != "\\"]
GOLDEN = 0x9E3779B97F4A7C15
MASK64 = (1 << 64) - 1


def key_of(code):
    """The code's bytes as one number, the first character lowest."""
    return sum(c << (8 * i) for i, c in enumerate(code))


def colliding_codes(colors, cpp):
    """colors distinct codes of cpp characters that share one hash slot:
    split each code into a low and a high half and meet in the middle."""
    slots = 16
    while slots // 2 < colors:
        slots *= 2
    mask = slots - 1
    low_len = cpp // 2
    high_len = cpp - low_len

    def halves(length):
        if length == 0:
            yield ()
            return
        for rest in halves(length - 1):
            for c in CODE_CHARS:
                yield rest + (c,)

    buckets = {}
    for low in halves(low_len):
        x = (key_of(low) * GOLDEN) & MASK64
        buckets.setdefault((x >> 29) & mask, []).append((low, x))
    found = []
    for high in halves(high_len):
        y = ((key_of(high) << (8 * low_len)) * GOLDEN) & MASK64
        for carry in (0, 1):
            for low, x in buckets.get((0 - (y >> 29) - carry) & mask, ()):
                if (((x + y) & MASK64) >> 29) & mask == 0:
                    found.append(bytes(low + high).decode("ascii"))
                    if len(found) == colors:
                        return found
    raise SystemExit("not enough colliding codes")


def random_codes(colors, cpp):
    rng = random.Random(20261224)
    seen = set()
    while len(seen) < colors:
        seen.add("".join(chr(rng.choice(CODE_CHARS)) for _ in range(cpp)))
    codes = sorted(seen)
    rng.shuffle(codes)
    return codes


def write_coded_xpm(out, width, height, codes):
    cpp = len(codes[0])
    with open(out, "w", encoding="ascii") as f:
        f.write("/* XPM */\nstatic char *bench[] = {\n")
        f.write(f'"{width} {height} {len(codes)} {cpp}",\n')
        for i, code in enumerate(codes):
            f.write(f'"{code} c #{color_of(i):06X}",\n')
        for y, row in enumerate(pixel_indices(width, height, len(codes))):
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
    if kind in ("collide", "random"):
        width, height, colors, cpp = numbers
        make = colliding_codes if kind == "collide" else random_codes
        write_coded_xpm(out, width, height, make(colors, cpp))
        return
    (write_xpm if kind == "xpm" else write_bits)(out, *numbers)


if __name__ == "__main__":
    main()
