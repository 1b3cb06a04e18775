// Bitmap streams ('bits': blue, green, red, alpha) as H x W x 4 RGBA uint8
// arrays, and arrays (grey, RGB, RGBA) as bitmap streams.
#ifndef PYTHON_BITS_ARRAYS_H
#define PYTHON_BITS_ARRAYS_H

#include <memory>
#include <string>

#include <pybind11/numpy.h>

#include "DataIO.h"
#include "KmedReader.h"

namespace py = pybind11;

// Turns rows of blue, green, red, alpha into red, green, blue, alpha in
// place; an image without alpha (B_RGB32) gets 255. No lock needed.
void BitsToRgba(uint8* pixels, uint32 width, uint32 height, uint32 rowBytes, bool hasAlpha);

// The array over the pixels of the bitmap stream that stream holds (checked
// by ReadBitsImage), which the array then owns: no copy. A
// TranslationFailure naming name for a stream that is no image.
py::array ArrayOfBits(std::unique_ptr<BMallocIO> stream, const std::string& name);

// The array's pixels as a B_RGBA32 bitmap stream: uint8, H x W (grey),
// H x W x 1, x 3 (RGB) or x 4 (RGBA), any strides. A TypeError for another
// dtype, a ValueError for another shape or an image too large for a stream.
py::bytes BitsOfArray(const py::array& array);

#endif
