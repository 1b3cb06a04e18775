"""The "Best" palette beside the peers, on real images: quality, size, speed.

For each image: transkit's five palettes (Best with and without dither), then
pngquant, ImageMagick `convert -colors 256`, Pillow's quantize and netpbm's
pnmquant, each written as a GIF where the tool can (pngquant's PNG8 is
written as a GIF with its palette untouched, by Pillow). Quality is PSNR and
mean delta E 76 against the original, both composited on white; dithered
outputs are also compared after a Gaussian blur of sigma 1 on both sides,
which is closer to what an eye sees. Times are the best of three runs of the
whole command (decode, quantize, GIF write).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

IMAGES = [
    ("astronaut", "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"),
    ("chelsea", "/usr/lib/python3/dist-packages/skimage/data/chelsea.png"),
    ("coffee", "/usr/lib/python3/dist-packages/skimage/data/coffee.png"),
    ("grace-hopper", "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"),
    ("folder-pictures", "/usr/share/icons/Adwaita/512x512/places/folder-pictures.png"),
    ("kde-icon", "/usr/share/icons/wm-icons/64x64-aquafusion/kde.png"),
]


def run(command, **kw):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def timed(command, repeat=3, shell=False):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, shell=shell)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def on_white(image):
    rgba = np.asarray(image.convert("RGBA"), dtype=np.float64)
    alpha = rgba[..., 3:4] / 255.0
    return rgba[..., :3] * alpha + 255.0 * (1 - alpha)


def psnr(a, b):
    mse = np.mean((a - b) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def to_lab(rgb):
    c = rgb / 255.0
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    m = np.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722],
                  [0.0193, 0.1192, 0.9505]])
    xyz = c @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > 0.008856, np.cbrt(xyz), 7.787 * xyz + 16 / 116)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]),
                     200 * (f[..., 1] - f[..., 2])], axis=-1)


def delta_e(a, b):
    return float(np.mean(np.linalg.norm(to_lab(a) - to_lab(b), axis=-1)))


def blurred(rgb):
    image = Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8))
    return np.asarray(image.filter(ImageFilter.GaussianBlur(1)), dtype=np.float64)


def have(tool):
    return shutil.which(tool) is not None


def variants(transkit, source_png, work):
    """(label, output file, command or callable, dithered) for every tool present."""
    out = []
    tk = [transkit, "translate", "--to", "gif", "--set", "transparency=alpha"]
    for label, settings, dither in [
            ("Best", ["palette=best"], False),
            ("Best+dither", ["palette=best", "dither=true"], True),
            ("Best speed 10", ["palette=best", "speed=10"], False),
            ("Web Safe", ["palette=websafe"], False),
            ("Greyscale", ["palette=greyscale"], False),
            ("Optimized", ["palette=optimized"], False),
            ("System", ["palette=system"], False)]:
        target = os.path.join(work, label.replace(" ", "-").replace("+", "-") + ".gif")
        command = tk + sum([["--set", s] for s in settings], []) + [source_png, target]
        out.append((label, target, command, dither))
    if have("pngquant"):
        png8 = os.path.join(work, "pngquant.png")
        gif = os.path.join(work, "pngquant.gif")
        write = (f"{sys.executable} -c \"from PIL import Image; "
                 f"Image.open('{png8}').save('{gif}')\"")
        out.append(("pngquant", gif,
                    f"pngquant --force --nofs --speed 4 --output {png8} 256 {source_png} && {write}",
                    False))
        png8d = os.path.join(work, "pngquant-d.png")
        gifd = os.path.join(work, "pngquant-dither.gif")
        writed = (f"{sys.executable} -c \"from PIL import Image; "
                  f"Image.open('{png8d}').save('{gifd}')\"")
        out.append(("pngquant+dither", gifd,
                    f"pngquant --force --speed 4 --output {png8d} 256 {source_png} && {writed}",
                    True))
    if have("convert"):
        gif = os.path.join(work, "imagemagick.gif")
        out.append(("ImageMagick", gif, f"convert {source_png} +dither -colors 256 {gif}", False))
        gifd = os.path.join(work, "imagemagick-dither.gif")
        out.append(("ImageMagick+dither", gifd, f"convert {source_png} -colors 256 {gifd}", True))
    pil = os.path.join(work, "pillow.gif")
    out.append(("Pillow", pil,
                f"{sys.executable} -c \"from PIL import Image; "
                f"Image.open('{source_png}').convert('RGB').quantize(256).save('{pil}')\"", False))
    if have("pnmquant") and have("pngtopnm"):
        pnm = os.path.join(work, "pnmquant.png")
        out.append(("pnmquant", pnm,
                    f"pngtopnm -mix -background=white {source_png} | pnmquant 256 2>/dev/null "
                    f"| pnmtopng > {pnm}", False))
    return out


def contact_sheet(name, original, results, path, crop=128):
    """A crop of the original beside the same crop of each output."""
    width, height = original.size
    size = min(crop, width, height)
    # The crop with the most detail: the window of largest variance on a grid.
    grey = np.asarray(original.convert("L"), dtype=np.float64)
    best, box = -1, (0, 0)
    for y in range(0, height - size + 1, max(1, size // 2)):
        for x in range(0, width - size + 1, max(1, size // 2)):
            v = grey[y:y + size, x:x + size].var()
            if v > best:
                best, box = v, (x, y)
    scale = max(1, 160 // size)
    tile = size * scale
    label_h = 30
    entries = [("original", original, "")] + [
        (label, Image.open(f).convert("RGBA"), f"{r['psnr']:.1f} dB  {r['size'] // 1024} KiB"
         if r['size'] >= 1024 else f"{r['psnr']:.1f} dB  {r['size']} B")
        for label, f, r in results]
    columns = 4
    rows = (len(entries) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * (tile + 8) + 8, rows * (tile + label_h + 8) + 8),
                      "white")
    draw = ImageDraw.Draw(sheet)
    x0, y0 = box
    for i, (label, image, text) in enumerate(entries):
        cx = 8 + (i % columns) * (tile + 8)
        cy = 8 + (i // columns) * (tile + label_h + 8)
        part = image.crop((x0, y0, x0 + size, y0 + size)).resize((tile, tile), Image.NEAREST)
        flat = Image.new("RGBA", part.size, "white")
        flat.alpha_composite(part)
        sheet.paste(flat.convert("RGB"), (cx, cy))
        draw.text((cx, cy + tile + 2), label, fill="black")
        draw.text((cx, cy + tile + 15), text, fill="black")
    sheet.save(path, optimize=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--sheets", required=True)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    os.makedirs(args.sheets, exist_ok=True)
    goals = []
    for name, path in IMAGES:
        if not os.path.exists(path):
            print(f"{name}: {path} not installed; skipped")
            continue
        work = os.path.join(args.work, name)
        os.makedirs(work, exist_ok=True)
        source_png = os.path.join(work, "original.png")
        # A GIF pixel is opaque or transparent: every tool gets the image as
        # a GIF can hold it, partly transparent pixels laid on white and
        # those below half opacity transparent.
        rgba = np.asarray(Image.open(path).convert("RGBA"), dtype=np.float64)
        flat = on_white(Image.fromarray(rgba.astype(np.uint8)))
        alpha = np.where(rgba[..., 3:4] >= 128, 255.0, 0.0)
        Image.fromarray(np.concatenate([flat, alpha], axis=-1).round().astype(np.uint8),
                        "RGBA").save(source_png)
        original = Image.open(source_png).convert("RGBA")
        reference = on_white(original)
        print(f"\n{name} ({original.size[0]} x {original.size[1]}, {path})")
        print(f"  {'tool':20} {'PSNR':>7} {'dE76':>6} {'PSNR~':>7} {'dE76~':>6} "
              f"{'bytes':>8} {'seconds':>8}")
        results = []
        rows = {}
        for label, target, command, dither in variants(args.transkit, source_png, work):
            try:
                seconds = timed(command, args.repeat, shell=isinstance(command, str))
            except subprocess.CalledProcessError as failure:
                print(f"  {label:20} failed: {failure.stderr.decode(errors='replace')[:80]}")
                continue
            output = on_white(Image.open(target).convert("RGBA"))
            row = {"psnr": psnr(reference, output), "de": delta_e(reference, output),
                   "size": os.path.getsize(target), "time": seconds}
            if dither:
                a, b = blurred(reference), blurred(output)
                row["psnr_blur"], row["de_blur"] = psnr(a, b), delta_e(a, b)
            rows[label] = row
            results.append((label, target, row))
            blur = (f"{row['psnr_blur']:7.2f} {row['de_blur']:6.2f}" if dither
                    else f"{'':7} {'':6}")
            print(f"  {label:20} {row['psnr']:7.2f} {row['de']:6.2f} {blur} "
                  f"{row['size']:8d} {seconds:8.3f}")
        sheet = os.path.join(args.sheets, f"contact-{name}.png")
        contact_sheet(name, original, [r for r in results if r[0] in (
            "Best", "Best+dither", "Web Safe", "Greyscale", "Optimized", "System", "pngquant",
            "ImageMagick")], sheet)
        print(f"  contact sheet: {sheet}")
        best = rows.get("Best")
        quant = rows.get("pngquant")
        if best and quant:
            goals.append((name, "PSNR >= pngquant - 0.3 dB", best["psnr"] >= quant["psnr"] - 0.3,
                          f"{best['psnr'] - quant['psnr']:+.2f} dB"))
            goals.append((name, "size within 10 % of pngquant->GIF",
                          best["size"] <= 1.1 * quant["size"],
                          f"ratio {best['size'] / quant['size']:.3f}"))
            goals.append((name, "time within 1.5 x pngquant + GIF write",
                          best["time"] <= 1.5 * quant["time"],
                          f"ratio {best['time'] / quant['time']:.2f}"))
        for peer in ("ImageMagick", "Pillow"):
            if best and peer in rows:
                goals.append((name, f"PSNR ahead of {peer}", best["psnr"] > rows[peer]["psnr"],
                              f"{best['psnr'] - rows[peer]['psnr']:+.2f} dB"))
        if best and "ImageMagick" in rows:
            goals.append((name, ">= 3 x faster than ImageMagick -colors 256",
                          rows["ImageMagick"]["time"] >= 3 * best["time"],
                          f"ratio {rows['ImageMagick']['time'] / best['time']:.2f}"))
        fast = rows.get("Best speed 10")
        if fast and "ImageMagick" in rows:
            goals.append((name, "speed 10: >= 3 x faster than ImageMagick",
                          rows["ImageMagick"]["time"] >= 3 * fast["time"],
                          f"ratio {rows['ImageMagick']['time'] / fast['time']:.2f}, "
                          f"{fast['psnr'] - rows['ImageMagick']['psnr']:+.2f} dB"))
        dithered = rows.get("Best+dither")
        quantd = rows.get("pngquant+dither")
        if dithered and quantd:
            goals.append((name, "dithered, blurred PSNR >= pngquant's - 0.3 dB",
                          dithered["psnr_blur"] >= quantd["psnr_blur"] - 0.3,
                          f"{dithered['psnr_blur'] - quantd['psnr_blur']:+.2f} dB"))
    print("\ngoals:")
    for name, goal, met, detail in goals:
        print(f"  {'met   ' if met else 'MISSED'} {name:16} {goal:48} {detail}")


if __name__ == "__main__":
    main()
