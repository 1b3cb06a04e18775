/*
 * Converts pixels between bitmap streams, stored blue, green, red, alpha, and NumPy uint8 arrays
 * with red first. On the way to Python a stream is checked, its channels are swapped in place and
 * the array adopts its memory. On the way back the array is checked, then copied pixel by pixel
 * into a new bytes object behind a bitmap header. Checks and the making of Python objects need the
 * interpreter's lock, which is released only around the pixel loops.
 */
#include "BitsArrays.h"

#include <cstring>

#include "Bindings.h"
#include "StatusName.h"
#include "TranslationFailure.h"

void BitsToRgba(uint8* pixels, uint32 width, uint32 height, uint32 rowBytes, bool hasAlpha)
{
	for (uint32 y = 0; y < height; y++) {
		// Rows start rowBytes apart, which may be more than width * 4; padding between them is
		// left alone.
		uint8* pixel = pixels + size_t(y) * rowBytes;
		for (uint32 x = 0; x < width; x++, pixel += 4) {
			std::swap(pixel[0], pixel[2]);
			if (!hasAlpha)
				pixel[3] = 255;
		}
	}
}

py::array ArrayOfBits(std::unique_ptr<BMallocIO> stream, const std::string& name)
{
	BitsImage image;
	size_t consumed = 0;
	std::string error;
	if (!ReadBitsImage(static_cast<const uint8*>(stream->Buffer()), stream->BufferLength(), &image,
			&consumed, &error))
		throw TranslationFailure(B_ILLEGAL_DATA, name, name + ": " + error);
	// The stream's buffer is this function's own: the array takes it over.
	uint8* pixels = const_cast<uint8*>(image.pixels);
	{
		py::gil_scoped_release release;
		BitsToRgba(pixels, image.width, image.height, image.rowBytes, image.hasAlpha);
	}
	// From here on the capsule frees the stream, once no array uses it any more; if something
	// throws earlier, the unique_ptr still does.
	py::capsule owner(stream.release(), [](void* held) { delete static_cast<BMallocIO*>(held); });
	return py::array(py::dtype::of<uint8>(),
		{ssize_t(image.height), ssize_t(image.width), ssize_t(4)},
		{ssize_t(image.rowBytes), ssize_t(4), ssize_t(1)}, pixels, owner);
}

py::bytes BitsOfArray(const py::array& array)
{
	if (!array.dtype().is(py::dtype::of<uint8>())) {
		throw py::type_error("an image array must have dtype uint8, not "
			+ py::str(array.dtype()).cast<std::string>());
	}
	const ssize_t dimensions = array.ndim();
	const ssize_t channels = dimensions == 2 ? 1 : dimensions == 3 ? array.shape(2) : 0;
	if (channels != 1 && channels != 3 && channels != 4) {
		throw py::value_error("an image array must be H x W (grey) or H x W x 1, 3 or 4 "
							  "(grey, RGB, RGBA), not of shape "
			+ py::str(array.attr("shape")).cast<std::string>());
	}
	const ssize_t height = array.shape(0);
	const ssize_t width = array.shape(1);
	if (width == 0 || height == 0)
		throw py::value_error("an image array must have at least one row and one column");
	// The size of the pixel data must fit in 32 bits: 32768 x 32768 x 4 is 2^32, one more than
	// UINT32_MAX, and is refused.
	if (uint64(width) * uint64(height) * 4 > UINT32_MAX)
		throw py::value_error("an image array must have fewer than 2^30 pixels");
	const size_t dataSize = size_t(width) * size_t(height) * 4;
	py::bytes stream(nullptr, kBitmapHeaderSize + dataSize);
	uint8* out = reinterpret_cast<uint8*>(PyBytes_AS_STRING(stream.ptr()));
	EncodeBitmapHeader(MakeBitmapHeader(uint32(width), uint32(height)), out);
	const uint8* in = static_cast<const uint8*>(array.data());
	// Strides are signed byte counts, so flipped arrays (negative strides) and slices are walked
	// in their own order. A 2-D array has no third stride; its single channel never needs
	// channelStride.
	const ssize_t rowStride = array.strides(0);
	const ssize_t columnStride = array.strides(1);
	const ssize_t channelStride = dimensions == 3 ? array.strides(2) : 0;
	{
		py::gil_scoped_release release;
		uint8* pixel = out + kBitmapHeaderSize;
		for (ssize_t y = 0; y < height; y++) {
			const uint8* row = in + y * rowStride;
			for (ssize_t x = 0; x < width; x++, pixel += 4) {
				const uint8* source = row + x * columnStride;
				if (channels == 1) {
					pixel[0] = pixel[1] = pixel[2] = source[0];
					pixel[3] = 255;
					continue;
				}
				// The stream wants blue first: an RGB pixel 10, 20, 30 is stored as 30, 20, 10,
				// 255.
				pixel[2] = source[0];
				pixel[1] = source[channelStride];
				pixel[0] = source[2 * channelStride];
				pixel[3] = channels == 4 ? source[3 * channelStride] : 255;
			}
		}
	}
	return stream;
}

void BindBits(py::module_& module)
{
	// pybind11 finds NumPy's API on first use, in a function-local static
	// whose initialisation imports numpy: when two threads get there first
	// at once, one waits for the static holding the interpreter's lock and
	// the other waits for the lock inside the import. Found here, at import
	// time, on one thread.
	py::dtype::of<uint8>();
	module.def("bits_of_array", &BitsOfArray, py::arg("array"),
		"The array (uint8 grey, RGB or RGBA) as a bitmap stream.");
}
