#!/usr/bin/env python3
"""Writes the small sample GIFs of samples/: a plain one, an interlaced one and
a transparent animated one. Only the standard library is used; the output is
the same on every run.

usage: tools/make-sample-gifs.py [DIR]   (default: samples/ beside tools/)
"""
import os
import struct
import sys


def lzw(indices, min_code_size):
    """GIF LZW data: the minimum code size byte, sub-blocks, terminator."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    accumulator = 0
    width = min_code_size + 1

    def emit(code):
        nonlocal accumulator, bits
        accumulator |= code << bits
        bits += width
        while bits >= 8:
            out.append(accumulator & 0xFF)
            accumulator >>= 8
            bits -= 8

    table = {}
    next_code = end + 1
    emit(clear)
    prefix = None
    for index in indices:
        if prefix is None:
            prefix = (index,)
            continue
        candidate = prefix + (index,)
        if candidate in table or len(candidate) == 1:
            prefix = candidate
            continue
        emit(table[prefix] if len(prefix) > 1 else prefix[0])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            # The decoder widens its codes one entry later than the encoder
            # adds them: widen once the code just added needs more bits.
            if next_code - 1 == (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {}
            next_code = end + 1
            width = min_code_size + 1
        prefix = (index,)
    if prefix is not None:
        emit(table[prefix] if len(prefix) > 1 else prefix[0])
    emit(end)
    if bits:
        out.append(accumulator & 0xFF)
    data = bytearray([min_code_size])
    for start in range(0, len(out), 255):
        chunk = out[start:start + 255]
        data.append(len(chunk))
        data += chunk
    data.append(0)
    return bytes(data)


def size_code(count):
    code = 0
    while (2 << code) < count:
        code += 1
    return code


def colour_table(colours):
    count = 2 << size_code(len(colours))
    padded = list(colours) + [(0, 0, 0)] * (count - len(colours))
    return b"".join(bytes(c) for c in padded)


def screen(width, height, colours, background=0):
    packed = 0x80 | 0x70 | size_code(len(colours))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, packed, background, 0)
            + colour_table(colours))


def control(delay, transparent=None, disposal=1):
    flags = (disposal << 2) | (1 if transparent is not None else 0)
    return struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, delay,
                       transparent if transparent is not None else 0, 0)


def loop_forever():
    return b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"


def comment(text):
    data = text.encode("ascii")
    return b"\x21\xFE" + bytes([len(data)]) + data + b"\x00"


def interlaced_order(height):
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows += list(range(start, height, step))
    return rows


def image(left, top, width, height, rows, min_code_size, interlaced=False):
    """rows: lists of indices, top to bottom; stored interlaced if asked."""
    order = interlaced_order(height) if interlaced else range(height)
    indices = [index for y in order for index in rows[y]]
    packed = 0x40 if interlaced else 0
    return (b"\x2C" + struct.pack("<HHHHB", left, top, width, height, packed)
            + lzw(indices, min_code_size))


def plain():
    """32 x 32: sixteen colour bands crossed by a diagonal."""
    colours = [(16 * i, 255 - 16 * i, (64 + 40 * i) % 256) for i in range(16)]
    rows = [[15 if abs(x - y) < 2 else (x // 2) % 16 for x in range(32)] for y in range(32)]
    return (screen(32, 32, colours) + comment("transkit sample: plain")
            + image(0, 0, 32, 32, rows, 4) + b"\x3B")


def interlaced():
    """40 x 30, stored interlaced: each row's colour is its row number mod 8,
    so rows put in the wrong place show as broken stripes."""
    colours = [(255, 0, 0), (255, 128, 0), (255, 255, 0), (0, 192, 0),
               (0, 192, 192), (0, 0, 255), (128, 0, 192), (255, 255, 255)]
    rows = [[y % 8 if x < 30 else 7 - (y % 8) for x in range(40)] for y in range(30)]
    return (screen(40, 30, colours) + image(0, 0, 40, 30, rows, 3, interlaced=True)
            + b"\x3B")


def animated():
    """24 x 24, four frames: a full first frame, then a square moving over
    it at different offsets, its corners transparent; delays 50, 20, 20, 80."""
    colours = [(240, 240, 240), (200, 30, 30), (30, 120, 220), (20, 20, 20)]
    background = [[0 if (x + y) % 6 else 3 for x in range(24)] for y in range(24)]

    def square(colour):
        return [[2 if (x in (0, 9) and y in (0, 9)) else colour for x in range(10)]
                for y in range(10)]

    data = screen(24, 24, colours) + loop_forever()
    data += control(50) + image(0, 0, 24, 24, background, 2)
    for (left, top, colour, delay) in ((2, 2, 1, 20), (7, 7, 2, 20), (12, 12, 1, 80)):
        data += control(delay, transparent=2) + image(left, top, 10, 10, square(colour), 2)
    return data + b"\x3B"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "samples")
    os.makedirs(target, exist_ok=True)
    for name, make in (("plain.gif", plain), ("interlaced.gif", interlaced),
                       ("animated.gif", animated)):
        path = os.path.join(target, name)
        with open(path, "wb") as out:
            out.write(make())
        print(path)


if __name__ == "__main__":
    main()
