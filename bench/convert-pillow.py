"""The Pillow peer of transkit convert: every file named in a list (one per
line) opened and saved as PNG under a directory, on a multiprocessing.Pool
of N processes, one file per task.

  convert-pillow.py N LIST OUTDIR
"""

import multiprocessing
import os
import sys

from PIL import Image


def convert(job):
    path, out = job
    try:
        with Image.open(path) as image:
            image.save(out, "PNG")
        return True
    except Exception:
        return False


def main():
    processes = int(sys.argv[1])
    with open(sys.argv[2]) as stream:
        paths = [line.rstrip("\n") for line in stream if line.strip()]
    outdir = sys.argv[3]
    jobs = [(path, os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + ".png"))
            for path in paths]
    with multiprocessing.Pool(processes) as pool:
        done = sum(pool.imap_unordered(convert, jobs, chunksize=1))
    sys.stderr.write("pillow: %d of %d converted\n" % (done, len(jobs)))


if __name__ == "__main__":
    main()
