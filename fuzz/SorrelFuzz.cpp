// Feeds one input to the XPM add-on's Identify for every output type it
// accepts, then to Translate for every route of its routing table, and
// checks what comes out: a bitmap is whole and sound, a copy is the input,
// and XPM text written from a bitmap reads back to the bitmap's pixels under
// the threshold rule.
#include <cmath>

#include "ByteOrder.h"
#include "FuzzSupport.h"
#include "StreamChecks.h"
#include "XpmReader.h"

namespace {

constexpr uint32 kXpm = FourCC("XPM ");
constexpr uint32 kBits = FourCC("bits");

// The pixel the XPM reader gives back for a pixel (blue, green, red, alpha)
// written with threshold T: transparent white below T (compared unsigned),
// else the colour, opaque.
uint32 ExpectedPixel(const uint8* pixel, int32 threshold)
{
	if (uint32(pixel[3]) < uint32(threshold))
		return 0x00FFFFFF;
	return 0xFF000000u | (uint32(pixel[2]) << 16) | (uint32(pixel[1]) << 8) | pixel[0];
}

void CheckXpmReadsBack(const uint8* data, size_t size, const CaptureIO& text, int32 threshold)
{
	// The reader takes at most 65535 x 65535; the writer has no such limit.
	BitmapHeader in = DecodeBitmapHeader(data);
	if (!text.Whole() || double(in.right) - double(in.left) >= 65535
		|| double(in.bottom) - double(in.top) >= 65535)
		return;
	BMemoryIO source(static_cast<const void*>(text.Bytes().data()), text.Bytes().size());
	CaptureIO bits;
	BMessage settings;
	AddFuzzLimits(&settings);
	if (!FuzzCheck(ReadXPM(&source, &bits, &settings) == B_OK, "written XPM does not read back")
		|| !bits.Whole())
		return;
	const std::vector<uint8>& out = bits.Bytes();
	if (!FuzzCheck(CheckBitsStream(out) == nullptr, "written XPM reads back to a bad bitmap"))
		return;
	BitmapHeader back = DecodeBitmapHeader(out.data());
	uint32 width = uint32(back.right) + 1;
	uint32 height = uint32(back.bottom) + 1;
	FuzzCheck(double(width) == std::ceil(double(in.right) - double(in.left)) + 1
			&& double(height) == std::ceil(double(in.bottom) - double(in.top)) + 1,
		"written XPM reads back to another size");
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			const uint8* pixel = data + kBitmapHeaderSize + size_t(y) * in.rowBytes + 4 * x;
			if (pixel + 4 > data + size)
				return;  // the writer refused such a stream; here only in case
			uint32 got = LoadLittleEndianInt32(
				out.data() + kBitmapHeaderSize + (size_t(y) * width + x) * 4);
			if (!FuzzCheck(got == ExpectedPixel(pixel, threshold),
					"written XPM reads back to other pixels"))
				return;
		}
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kXpm});

	BMessage limits;
	AddFuzzLimits(&limits);
	CaptureIO bits;
	if (TranslateOnce(data, size, kXpm, kBits, &limits, &bits) == B_OK && bits.Whole())
		FuzzCheck(CheckBitsStream(bits.Bytes()) == nullptr, CheckBitsStream(bits.Bytes()));

	CaptureIO copy;
	if (TranslateOnce(data, size, kXpm, kXpm, nullptr, &copy) == B_OK) {
		FuzzCheck(copy.Size() == size
				&& (size == 0 || memcmp(copy.Bytes().data(), data, size) == 0),
			"pass-through copy differs from the input");
	}

	// The writer with the first byte as threshold (0 to 255), and with a
	// negative threshold, which makes every pixel transparent.
	for (int32 threshold : {int32(size > 0 ? data[0] : 1), int32(-1 - (size > 1 ? data[1] : 0))}) {
		BMessage settings;
		AddFuzzLimits(&settings);
		settings.AddInt32("threshold", threshold);
		CaptureIO text;
		if (TranslateOnce(data, size, kBits, kXpm, &settings, &text) == B_OK)
			CheckXpmReadsBack(data, size, text, threshold);
	}
	return 0;
}
