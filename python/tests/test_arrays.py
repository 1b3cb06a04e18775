"""read: the add-on's bitmap as an RGBA array, pixel for pixel what Pillow
reads; arrays of the wrong kind refused with what was expected."""

import numpy
import pytest
from PIL import Image

import transkit


@pytest.mark.parametrize("name, through_png", [
    ("sunset.png", False), ("plain.gif", False), ("interlaced.gif", False),
    ("xpm-transparency.xpm", False),
    # Pillow reads no XPM of named colours or two chars per pixel: it reads
    # the command line's PNG of them.
    ("xpm-named-colors.xpm", True), ("xpm-cpp2.xpm", True)])
def test_read_gives_the_pixels_pillow_reads(cli, samples, tmp_path, name, through_png):
    pixels = transkit.read(samples / name)
    path = samples / name
    if through_png:
        path = tmp_path / "cli.png"
        cli.run("translate", samples / name, path, check=True)
    with Image.open(path) as image:
        expected = numpy.asarray(image.convert("RGBA"))
    assert pixels.dtype == numpy.uint8 and pixels.shape == expected.shape
    # Fully transparent pixels may differ in colour.
    opaque = expected[:, :, 3] != 0
    assert (pixels[:, :, 3] == expected[:, :, 3]).all()
    assert (pixels[opaque] == expected[opaque]).all()


@pytest.mark.parametrize("name", ["tests/fixtures/gif/cmake-logo.gif",
                                  "tests/fixtures/png/git-logo.png"])
def test_read_of_real_files_matches_pillow(source_dir, name):
    pixels = transkit.read(source_dir / name)
    with Image.open(source_dir / name) as image:
        expected = numpy.asarray(image.convert("RGBA"))
    opaque = expected[:, :, 3] != 0
    assert (pixels[opaque] == expected[opaque]).all()


def test_the_array_holds_the_add_ons_bitmap_itself(samples):
    pixels = transkit.read(samples / "sunset.png")
    # The buffer the add-on wrote into, owned through a capsule: not a copy.
    assert not pixels.flags["OWNDATA"]
    assert type(pixels.base).__name__ == "PyCapsule"
    assert pixels.flags["WRITEABLE"]
    pixels[0, 0] = (1, 2, 3, 4)
    assert tuple(transkit.read(samples / "sunset.png")[0, 0]) != (1, 2, 3, 4)


@pytest.mark.parametrize("array, kind, words", [
    (numpy.zeros((4, 4, 4), numpy.float32), TypeError, "dtype uint8, not float32"),
    (numpy.zeros((4, 4, 4), numpy.uint16), TypeError, "dtype uint8"),
    (numpy.zeros((4, 4, 2), numpy.uint8), ValueError, r"H x W x 1, 3 or 4.*\(4, 4, 2\)"),
    (numpy.zeros((4,), numpy.uint8), ValueError, r"not of shape \(4,\)"),
    (numpy.zeros((2, 4, 4, 4), numpy.uint8), ValueError, "shape"),
    (numpy.zeros((0, 4, 4), numpy.uint8), ValueError, "at least one row"),
    ([[1, 2], [3, 4]], TypeError, "numpy array"),
])
def test_arrays_of_the_wrong_kind_say_what_was_expected(array, kind, words):
    with pytest.raises(kind, match=words):
        transkit.write(array, None, to="png")


def test_an_array_too_large_for_a_bitmap_stream_is_refused():
    # 2^30 pixels, without memory behind them.
    huge = numpy.lib.stride_tricks.as_strided(numpy.zeros(4, numpy.uint8), (32768, 32768, 4),
                                              (0, 0, 1))
    with pytest.raises(ValueError, match="fewer than 2"):
        transkit.write(huge, None, to="png")


def test_an_array_is_a_source_of_translate(samples):
    pixels = transkit.read(samples / "sunset.png")
    assert transkit.translate(pixels, "png") == transkit.write(pixels, None, to="png")
