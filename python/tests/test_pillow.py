"""transkit.pillow: images to arrays and back, and Pillow reading XPM and
saving GIF through the kit once registered."""

import io

import numpy
import pytest
from PIL import Image

import transkit
from transkit import pillow


@pytest.fixture
def registered():
    pillow.register()
    yield
    pillow.unregister()


def test_arrays_and_images_go_both_ways(samples):
    pixels = transkit.read(samples / "sunset.png")
    image = pillow.from_array(pixels)
    assert image.mode == "RGBA" and image.size == (48, 32)
    assert (pillow.to_array(image) == pixels).all()
    assert (pillow.to_array(image.convert("RGB"))[:, :, :3] == pixels[:, :, :3]).all()
    assert (pillow.to_array(pillow.to_image(samples / "xpm-cpp2.xpm"))
            == transkit.read(samples / "xpm-cpp2.xpm")).all()
    assert pillow.to_bytes(image, "png") == transkit.write(pixels, None, "png")
    with pytest.raises(ValueError, match="H x W x 4"):
        pillow.from_array(pixels[:, :, :3])
    with pytest.raises(TypeError, match="uint8"):
        pillow.from_array(pixels.astype(numpy.int32))


def test_registered_pillow_opens_any_xpm(samples, registered):
    for name in ["xpm-cpp2.xpm", "xpm-named-colors.xpm", "xpm-transparency.xpm"]:
        with Image.open(samples / name) as image:
            assert image.format == "XPM" and image.mode == "RGBA"
            assert (numpy.asarray(image) == transkit.read(samples / name)).all()
    # Other formats stay Pillow's.
    with Image.open(samples / "sunset.png") as image:
        assert image.format == "PNG"


def test_unregistered_pillow_is_pillows_own(samples):
    pillow.register()
    pillow.unregister()
    with pytest.raises(Exception):
        Image.open(samples / "xpm-cpp2.xpm").load()


def test_registered_gif_save_takes_the_kits_settings(samples, registered):
    image = Image.open(samples / "sunset.png")
    kit = io.BytesIO()
    image.save(kit, "GIF", transkit_palette="best", transkit_dither=True)
    assert kit.getvalue() == transkit.write(transkit.read(samples / "sunset.png"), None, "gif",
                                            palette="best", dither=True)
    own = io.BytesIO()
    image.save(own, "GIF")
    pillow.unregister()
    before = io.BytesIO()
    image.save(before, "GIF")
    assert own.getvalue() == before.getvalue()
    with pytest.raises(ValueError, match="palette"):
        pillow.register()
        image.save(io.BytesIO(), "GIF", transkit_palette="finest")
