"""The JPEG add-on beside libjpeg-turbo's own tools, Pillow and ImageMagick.

Decoding: a 24 Mpx photograph (matplotlib's grace_hopper.jpg laid 12 times
across and 7 times down at its own scale, so the texture stays a photo's, cut
to 6000 x 4000 and written by cjpeg -quality 90) to a raw bitmap by
transkit (to `bits`), djpeg (to PPM), Pillow (decoded and its bytes written)
and ImageMagick (`convert ... rgba:`); then 2,000 tiles of it, 120 x 100
each, decoded by `transkit convert -j 1` (one process, one thread), by a
loop of djpeg processes and by a loop of transkit processes, and by Pillow in
one process. Encoding: the photograph's pixels to JPEG at quality 90 by
transkit (from `bits`) and cjpeg (from PPM): time and size. Quantizing: a
photo JPEG to a GIF with the Best palette against pngquant's 256 colours on
the same decoded pixels, as PSNR.

Times are the best of three runs of the whole command. The goals are
printed with each row; the exit status is 0 whatever they say.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

import numpy as np
from PIL import Image

PHOTO = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"
QUANT_PHOTO = PHOTO


def run(command, shell=False):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                   shell=shell)


def timed(command, repeat=3, shell=False):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        run(command, shell=shell)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def have(tool):
    return shutil.which(tool) is not None


def bits_pixels(path):
    data = open(path, "rb").read()
    header = np.frombuffer(data[:32], dtype=">u4")
    width = int(np.frombuffer(data[12:16], dtype=">f4")[0]) + 1
    height = int(np.frombuffer(data[16:20], dtype=">f4")[0]) + 1
    assert header[5] == width * 4
    bgra = np.frombuffer(data[32:], dtype=np.uint8).reshape(height, width, 4)
    return bgra[..., [2, 1, 0]]


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def goal(text, met):
    return f"{text}: {'met' if met else 'NOT met'}"


def make_inputs(work):
    big_ppm = os.path.join(work, "photo-24mpx.ppm")
    big_jpg = os.path.join(work, "photo-24mpx.jpg")
    tiles = os.path.join(work, "tiles")
    if not os.path.exists(big_jpg):
        photo = Image.open(PHOTO).convert("RGB")
        canvas = Image.new("RGB", (6000, 4000))
        for y in range(0, 4000, photo.height):
            for x in range(0, 6000, photo.width):
                canvas.paste(photo, (x, y))
        canvas.save(big_ppm)
        run(f"cjpeg -quality 90 '{big_ppm}' > '{big_jpg}'", shell=True)
    if not os.path.isdir(tiles) or len(os.listdir(tiles)) != 2000:
        shutil.rmtree(tiles, ignore_errors=True)
        os.makedirs(tiles)
        if not os.path.exists(big_ppm):
            Image.open(big_jpg).save(big_ppm)
        picture = Image.open(big_ppm)
        for index in range(2000):
            x = (index % 50) * 120
            y = (index // 50) * 100
            tile = os.path.join(tiles, f"tile-{index:04d}.ppm")
            picture.crop((x, y, x + 120, y + 100)).save(tile)
        run(f"for f in '{tiles}'/*.ppm; do cjpeg -quality 90 \"$f\" > \"${{f%.ppm}}.jpg\" "
            f"&& rm \"$f\"; done", shell=True)
    return big_ppm, big_jpg, tiles


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if not os.path.exists(PHOTO):
        print(f"skipped: {PHOTO} is missing (bench/jpeg-packages.txt)")
        return 0
    for tool in ("djpeg", "cjpeg"):
        if not have(tool):
            print(f"skipped: {tool} is missing (libjpeg-turbo-progs)")
            return 0
    os.makedirs(args.work, exist_ok=True)
    out = os.path.join(args.work, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    tk = args.transkit
    big_ppm, big_jpg, tiles = make_inputs(args.work)

    print(f"{'JPEG 6000x4000 (24 Mpx) decode':40} {'seconds':>8} {'x djpeg':>8}")
    ours = timed([tk, "translate", "--to", "bits", big_jpg, f"{out}/big.bits"])
    djpeg = timed(["djpeg", "-outfile", f"{out}/big.ppm", big_jpg])
    same = np.array_equal(bits_pixels(f"{out}/big.bits"), np.asarray(Image.open(f"{out}/big.ppm")))
    print(f"{'transkit --to bits':40} {ours:8.3f} {ours / djpeg:8.2f}")
    print(f"{'djpeg':40} {djpeg:8.3f} {1:8.2f}")
    pillow = timed([sys.executable, "-c", "import sys\nfrom PIL import Image\n"
                    "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())",
                    big_jpg, f"{out}/pillow.raw"])
    print(f"{'Pillow (RGBA bytes written)':40} {pillow:8.3f} {pillow / djpeg:8.2f}")
    magick = None
    if have("convert"):
        magick = timed(["convert", big_jpg, f"rgba:{out}/magick.raw"])
        print(f"{'ImageMagick convert rgba:':40} {magick:8.3f} {magick / djpeg:8.2f}")
    print("  " + goal("pixels identical to djpeg's", same))
    print("  " + goal("time <= 1.1 x djpeg", ours <= 1.1 * djpeg))
    print("  " + goal("faster than Pillow and ImageMagick",
                      ours < pillow and (magick is None or ours < magick)))

    print(f"\n{'2,000 JPEGs of 120x100 decode':40} {'seconds':>8} {'x djpeg':>8}")
    os.makedirs(f"{out}/tiles-bits")
    convert = timed([tk, "convert", "-j", "1", "--to", "bits", "-o", f"{out}/tiles-bits", tiles])
    loop_djpeg = timed(f"for f in '{tiles}'/*.jpg; do djpeg -outfile '{out}/t.ppm' \"$f\" "
                       f"|| exit 1; done", shell=True)
    loop_ours = timed(f"for f in '{tiles}'/*.jpg; do '{tk}' translate --to bits \"$f\" "
                      f"'{out}/t.bits' || exit 1; done", shell=True)
    pillow_tiles = timed([sys.executable, "-c", "import sys, glob\nfrom PIL import Image\n"
                          "for f in sorted(glob.glob(sys.argv[1] + '/*.jpg')):\n"
                          "    open(sys.argv[2], 'wb').write(Image.open(f).convert('RGBA').tobytes())",
                          tiles, f"{out}/t.raw"])
    print(f"{'transkit convert -j 1 (one process)':40} {convert:8.3f} {convert / loop_djpeg:8.2f}")
    print(f"{'djpeg, one process a file':40} {loop_djpeg:8.3f} {1:8.2f}")
    print(f"{'transkit translate, one process a file':40} {loop_ours:8.3f} "
          f"{loop_ours / loop_djpeg:8.2f}")
    print(f"{'Pillow, one process':40} {pillow_tiles:8.3f} {pillow_tiles / loop_djpeg:8.2f}")
    print("  " + goal("convert -j 1 <= 1.1 x the djpeg loop", convert <= 1.1 * loop_djpeg))
    print("  " + goal("one process a file <= 1.1 x djpeg's", loop_ours <= 1.1 * loop_djpeg))

    print(f"\n{'24 Mpx encode, quality 90':40} {'seconds':>8} {'x cjpeg':>8} {'bytes':>10}")
    ours = timed([tk, "translate", "--to", "jpeg", f"{out}/big.bits", f"{out}/ours.jpg"])
    # cjpeg reads the same pixels: djpeg's of the photograph.
    cjpeg = timed(f"cjpeg -quality 90 '{out}/big.ppm' > '{out}/cjpeg.jpg'", shell=True)
    ours_size = os.path.getsize(f"{out}/ours.jpg")
    cjpeg_size = os.path.getsize(f"{out}/cjpeg.jpg")
    print(f"{'transkit bits -> jpeg':40} {ours:8.3f} {ours / cjpeg:8.2f} {ours_size:10}")
    print(f"{'cjpeg -quality 90 (PPM)':40} {cjpeg:8.3f} {1:8.2f} {cjpeg_size:10}")
    print("  " + goal("size within 1 % of cjpeg's", abs(ours_size - cjpeg_size) <= 0.01 * cjpeg_size))
    print("  " + goal("the same bytes as cjpeg's",
                      open(f"{out}/ours.jpg", "rb").read() == open(f"{out}/cjpeg.jpg", "rb").read()))
    print("  " + goal("time <= 1.1 x cjpeg", ours <= 1.1 * cjpeg))

    print(f"\n{'photo JPEG -> 256 colours':40} {'PSNR dB':>8}")
    decoded = np.asarray(Image.open(QUANT_PHOTO).convert("RGB"))
    run([tk, "translate", "--to", "gif", "--set", "palette=best", QUANT_PHOTO, f"{out}/best.gif"])
    best = psnr(np.asarray(Image.open(f"{out}/best.gif").convert("RGB")), decoded)
    print(f"{'transkit palette=best (GIF)':40} {best:8.2f}")
    if have("pngquant"):
        Image.fromarray(decoded).save(f"{out}/decoded.png")
        run(["pngquant", "--force", "--nofs", "--speed", "4", "--output", f"{out}/quant.png",
             "256", f"{out}/decoded.png"])
        quant = psnr(np.asarray(Image.open(f"{out}/quant.png").convert("RGB")), decoded)
        print(f"{'pngquant --nofs --speed 4 256':40} {quant:8.2f}")
        print("  " + goal("within 0.1 dB of pngquant's", best >= quant - 0.1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
