"""Pillow and transkit together.

    >>> from transkit import pillow
    >>> image = pillow.to_image("icon.xpm")        # a PIL.Image of any XPM
    >>> pixels = pillow.to_array(image)            # H x W x 4 RGBA for transkit
    >>> pillow.register()
    >>> Image.open("icon.xpm")                     # Pillow reads XPM through Sorrel
    >>> image.save("icon.gif", transkit_palette="best", transkit_dither=True)

register() makes Pillow open XPM files of any chars per pixel and named
colours through the kit, and lets a GIF be saved through the kit's Wicket
add-on by naming any of its settings with the prefix ``transkit_``
(``transkit_palette="best"``, ``transkit_dither=True``); a GIF saved without
them is Pillow's own. unregister() undoes both.
"""

from __future__ import annotations

from typing import Any

import numpy
from PIL import Image, ImageFile

import transkit

_PREFIX = "transkit_"
_saved: dict[str, Any] = {}


def to_array(image: Image.Image) -> numpy.ndarray:
    """The image as an H x W x 4 uint8 RGBA array, as transkit.read gives one."""
    return numpy.asarray(image if image.mode == "RGBA" else image.convert("RGBA"))


def from_array(pixels: numpy.ndarray) -> Image.Image:
    """An RGBA image of an H x W x 4 uint8 array (transkit.read's or a frame's)."""
    if pixels.dtype != numpy.uint8:
        raise TypeError(f"an image array must have dtype uint8, not {pixels.dtype}")
    if pixels.ndim != 3 or pixels.shape[2] != 4:
        raise ValueError(f"an image array must be H x W x 4 (RGBA), not of shape {pixels.shape}")
    return Image.fromarray(numpy.ascontiguousarray(pixels), "RGBA")


def to_image(src: Any, **limits: Any) -> Image.Image:
    """Any source transkit reads (a path, bytes, a binary file) as a PIL image."""
    return from_array(transkit.read(src, **limits))


def to_bytes(image: Image.Image, to: str = "gif", **settings: Any) -> bytes:
    """The image written by the kit's add-ons as to, with their settings."""
    return transkit.write(to_array(image), None, to, **settings)


class TranskitXpmImageFile(ImageFile.ImageFile):
    """An XPM file read by the kit (any chars per pixel, named colours)."""

    format = "XPM"
    format_description = "X PixMap (read by transkit)"

    def _open(self) -> None:
        try:
            pixels = transkit.read(self.fp.read())
        except transkit.TranslationError as error:
            raise SyntaxError(str(error)) from error
        self._transkit_image = from_array(pixels)
        # Newer Pillow keeps the mode behind a property.
        if isinstance(getattr(type(self), "mode", None), property):
            self._mode = "RGBA"
        else:
            self.mode = "RGBA"
        self._size = self._transkit_image.size
        self.tile = []

    def load(self):
        if self.im is None:
            self.im = self._transkit_image.im
        return Image.Image.load(self)


def _accept(prefix: bytes) -> bool:
    return prefix.lstrip()[:9] == b"/* XPM */"


def _save_gif(image: Image.Image, fp, filename) -> None:
    settings = {key[len(_PREFIX):]: value for key, value in image.encoderinfo.items()
                if key.startswith(_PREFIX)}
    if not settings:
        _saved["save"](image, fp, filename)
        return
    fp.write(to_bytes(image, "gif", **settings))


def register() -> None:
    """Makes Pillow read XPM and save GIF (with transkit_ settings) through the kit."""
    if _saved:
        return
    Image.init()
    _saved["open"] = Image.OPEN.get("XPM")
    _saved["save"] = Image.SAVE["GIF"]
    _saved["id"] = list(Image.ID)
    Image.register_open("XPM", TranskitXpmImageFile, _accept)
    # Pillow asks the formats in the order of Image.ID: the kit's XPM first.
    Image.ID.remove("XPM")
    Image.ID.insert(0, "XPM")
    Image.register_save("GIF", _save_gif)


def unregister() -> None:
    """Gives Pillow back its own XPM reader and GIF writer."""
    if not _saved:
        return
    if _saved["open"] is not None:
        Image.OPEN["XPM"] = _saved["open"]
    else:
        Image.OPEN.pop("XPM", None)
    Image.ID[:] = _saved["id"]
    Image.SAVE["GIF"] = _saved["save"]
    _saved.clear()
