"""What the Dask driver's tests share: small inputs, a picture of a folder
to compare before and after, and a way to run the driver."""

import os
import struct
import subprocess
import sys

DEADLINE_SECONDS = 150


def bits_stream(width, height, seed):
    # The 32-byte big-endian bitmap header (bounds inclusive, B_RGBA32),
    # then bands of a few dozen colours.
    header = struct.pack(">I4fIII", 0x62697473, 0.0, 0.0, float(width - 1), float(height - 1),
                         width * 4, 0x2008, width * height * 4)
    rows = bytearray()
    for y in range(height):
        rows += bytes(value for x in range(width)
                      for value in ((x * 7 + seed) & 0xF0, (y * 5) & 0xE0,
                                    ((x + y) * 3 + seed) & 0xF8, 0xFF))
    return header + bytes(rows)


def tree_files(root):
    """Every regular file under root (links followed): relative name to
    contents."""
    found = {}
    for directory, _, names in os.walk(root):
        for name in names:
            path = os.path.join(directory, name)
            with open(path, "rb") as stream:
                found[os.path.relpath(path, root)] = stream.read()
    return found


def snapshot(root):
    """Everything under root as it stands, links as links: a change to any
    file, link or folder shows as a difference."""
    found = {}
    for directory, folders, names in os.walk(root):
        for name in folders + names:
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                found[relative] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[relative] = ("folder",)
            else:
                with open(path, "rb") as stream:
                    found[relative] = ("file", stream.read())
    return found


def run_driver(driver, arguments, work, environment=None, stdin=None):
    return subprocess.run([sys.executable, driver] + arguments, cwd=work, env=environment,
                          input=stdin, capture_output=True, timeout=DEADLINE_SECONDS)


def check(condition, message):
    if not condition:
        print("FAILED: " + message)
        sys.exit(1)


def write_script(path, text):
    with open(path, "w") as stream:
        stream.write(text)
    os.chmod(path, 0o755)
