// The host's reader of bitmap and animated bitmap streams (the 'bits' and
// 'kmed' it turns into PNG files): every image it accepts lies within the
// bytes it was given, and its sizes agree with the header.
#include "FuzzCheck.h"
#include "KmedReader.h"

namespace {

// Reads the first and the last byte of every row, so a row outside the data
// is an out-of-bounds read under the sanitizers, and checks the arithmetic.
void CheckImage(const BitsImage& image, const uint8* data, size_t size)
{
	if (!FuzzCheck(image.width >= 1 && image.height >= 1, "an accepted image has no pixels")
		|| !FuzzCheck(image.rowBytes >= 4 * uint64(image.width),
			"an accepted image's rows are shorter than its width"))
		return;
	uint64 end = uint64(image.pixels - data) + uint64(image.rowBytes) * (image.height - 1)
		+ 4 * uint64(image.width);
	if (!FuzzCheck(image.pixels >= data && end <= size, "an accepted image reaches past the data"))
		return;
	volatile uint8 sink = 0;
	for (uint32 y = 0; y < image.height; y++) {
		const uint8* row = image.pixels + size_t(y) * image.rowBytes;
		sink = sink + row[0] + row[4 * size_t(image.width) - 1];
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	BitsImage image;
	size_t consumed = 0;
	std::string error;
	if (ReadBitsImage(data, size, &image, &consumed, &error)) {
		FuzzCheck(consumed <= size, "a bitmap consumed more bytes than it was given");
		CheckImage(image, data, size);
	} else {
		FuzzCheck(!error.empty(), "a refused bitmap has no message");
	}

	KmedStream stream;
	error.clear();
	if (ReadKmedStream(data, size, &stream, &error)) {
		for (const KmedFrame& frame : stream.frames)
			CheckImage(frame.image, data, size);
	} else {
		FuzzCheck(!error.empty(), "a refused animated bitmap has no message");
	}
	return 0;
}
