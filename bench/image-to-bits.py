#!/usr/bin/env python3
"""Writes the first frame of any picture ImageMagick reads as a B_RGBA32
bitmap stream: the 32-byte big-endian header, then blue, green, red, alpha.
usage: image-to-bits.py IMAGE OUT"""
import struct
import subprocess
import sys

source, out = sys.argv[1], sys.argv[2]
size = subprocess.check_output(["identify-im6.q16", "-format", "%w %h", source + "[0]"])
width, height = map(int, size.split())
rgba = subprocess.check_output(["convert-im6.q16", source + "[0]", "-depth", "8", "rgba:-"])
if len(rgba) != 4 * width * height:
    sys.exit("unexpected pixel data from ImageMagick")
bgra = bytearray(len(rgba))
bgra[0::4], bgra[1::4], bgra[2::4], bgra[3::4] = rgba[2::4], rgba[1::4], rgba[0::4], rgba[3::4]
header = b"bits" + struct.pack(">ffffIII", 0, 0, width - 1, height - 1, 4 * width, 0x2008,
    4 * width * height)
with open(out, "wb") as stream:
    stream.write(header + bytes(bgra))
