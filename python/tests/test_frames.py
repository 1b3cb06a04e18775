"""frames and animate: the composed frames the command line writes with
--via kmed --compose, their delays, disposals and positions; animations
made of arrays read back frame for frame."""

import json
import os

import numpy
import pytest

import transkit


def cli_frames(cli, source, tmp_path):
    out = tmp_path / "frame.png"
    cli.run("translate", "--to", "png", "--via", "kmed", "--compose", source, out, check=True)
    listing = json.loads((tmp_path / "frame.json").read_text())
    return listing, [transkit.read(tmp_path / entry["file"]) for entry in listing["frames"]]


@pytest.mark.parametrize("name", ["samples/animated.gif", "tests/fixtures/gif/dijit-loading.gif",
                                  "tests/fixtures/gif/ckeditor-omg-smile.gif"])
def test_composed_frames_are_the_command_lines(cli, source_dir, tmp_path, name):
    listing, expected = cli_frames(cli, source_dir / name, tmp_path)
    frames = list(transkit.frames(source_dir / name))
    assert len(frames) == len(expected) == len(listing["frames"])
    for frame, pixels, entry in zip(frames, expected, listing["frames"]):
        assert (frame.pixels == pixels).all()
        assert frame.delay == entry["delay_ms"]
        assert frame.disposal == entry["disposal"]
        assert frame.position == (entry["left"], entry["top"])


def test_uncomposed_frames_are_each_frames_own_rectangle(samples):
    composed = list(transkit.frames(samples / "animated.gif"))
    own = list(transkit.frames(samples / "animated.gif", composed=False))
    assert [f.delay for f in own] == [f.delay for f in composed]
    for frame, whole in zip(own, composed):
        left, top = frame.position
        height, width = frame.pixels.shape[:2]
        assert (left, top) == whole.position
        region = whole.pixels[top:top + height, left:left + width]
        shown = frame.pixels[:, :, 3] != 0
        assert (region[shown] == frame.pixels[shown]).all()
    assert own[1].pixels.shape[:2] != composed[1].pixels.shape[:2]


def test_frames_is_an_iterator_and_a_still_picture_is_one_frame(samples):
    frames = transkit.frames(samples / "animated.gif")
    first = next(frames)
    assert first.pixels.shape == (24, 24, 4)
    assert len(list(frames)) == 3
    still = list(transkit.frames(samples / "sunset.png"))
    assert len(still) == 1 and (still[0].pixels == transkit.read(samples / "sunset.png")).all()


def test_animate_makes_what_frames_reads_back(cli, samples, tmp_path):
    rng = numpy.random.default_rng(7)
    palette = rng.integers(0, 256, (4, 3), dtype=numpy.uint8)
    pictures = [numpy.dstack([palette[rng.integers(0, 4, (16, 20))],
                              numpy.full((16, 20), 255, numpy.uint8)]) for _ in range(5)]
    out = tmp_path / "made.gif"
    transkit.animate([(p, 30 * (i + 1)) for i, p in enumerate(pictures)], out, loop=3)
    info = transkit.identify(out)
    assert (info.frames, info.loop, info.width, info.height) == (5, 3, 20, 16)
    back = list(transkit.frames(out))
    assert [f.delay for f in back] == [30, 60, 90, 120, 150]
    for frame, picture in zip(back, pictures):
        assert (frame.pixels == picture).all()
    # Once through, and the bytes returned when no destination is named;
    # RGB arrays as well as RGBA.
    data = transkit.animate([p[:, :, :3] for p in pictures], None, delay=50, loop=None)
    once = transkit.identify(data)
    assert once.loop is None and once.duration_ms == 250
    # The command line's animation of the same frames is the same file.
    for i, picture in enumerate(pictures):
        transkit.write(picture, tmp_path / f"f{i}.png", to="png")
    cli.run("animate", "--delay", "5", "--loop", "none",
            *[tmp_path / f"f{i}.png" for i in range(5)], tmp_path / "cli.gif", check=True)
    assert data == (tmp_path / "cli.gif").read_bytes()


@pytest.mark.parametrize("frames, kwargs, kind", [
    ([], {}, ValueError),
    ([numpy.zeros((4, 4), numpy.float64)], {}, TypeError),
    ([(numpy.zeros((4, 4, 4), numpy.uint8), -5)], {}, ValueError),
    ([numpy.zeros((4, 4, 4), numpy.uint8)], {"loop": -2}, ValueError),
    ([numpy.zeros((4, 4, 4), numpy.uint8)], {"palette": "nine"}, ValueError),
])
def test_animate_refuses_bad_frames_and_settings(tmp_path, frames, kwargs, kind):
    out = tmp_path / "bad.gif"
    with pytest.raises(kind):
        transkit.animate(frames, out, **kwargs)
    assert not out.exists()


def test_frames_of_a_damaged_animation_fail_with_the_file(samples):
    data = (samples / "animated.gif").read_bytes()
    with pytest.raises(transkit.TranslationError) as caught:
        list(transkit.frames(data[:40]))
    assert caught.value.filename == "<bytes>"


MEMORY_CHILD = r"""
import sys, transkit

def status(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) * 1024

list(transkit.frames(sys.argv[2]))
with open("/proc/self/clear_refs", "w") as clear:
    clear.write("5")
base = status("VmRSS")
count = 0
for frame in transkit.frames(sys.argv[1]):
    count += 1
    canvas = frame.pixels.nbytes
print(count, status("VmHWM") - base, canvas)
"""


def test_frames_holds_a_few_frames_of_a_long_animation(tmp_path):
    import subprocess
    import sys
    size, count = 384, 200
    y, x = numpy.mgrid[0:size, 0:size]
    backdrop = numpy.dstack([x * 255 // size, y * 255 // size,
                             numpy.full((size, size), 90)]).astype(numpy.uint8)

    def pictures():
        for i in range(count):
            frame = backdrop.copy()
            frame[i:i + 40, i:i + 40] = 255
            yield frame, 40
    transkit.animate(pictures(), tmp_path / "long.gif", palette="optimized")
    transkit.animate([backdrop[:8, :8]] * 2, tmp_path / "short.gif")
    # The peak of the process's memory while it iterates, from a fresh
    # interpreter whose add-ons are loaded already.
    out = subprocess.run([sys.executable, "-c", MEMORY_CHILD, str(tmp_path / "long.gif"),
                          str(tmp_path / "short.gif")], capture_output=True, text=True,
                         check=True, env={**os.environ, "TMPDIR": str(tmp_path)}).stdout.split()
    frames, growth, canvas = int(out[0]), int(out[1]), int(out[2])
    assert frames == count and canvas == size * size * 4
    assert growth < 3 * canvas, f"{growth / canvas:.1f} canvases"
