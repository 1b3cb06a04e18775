// Feeds one input to the PNG add-on's Identify for every output type it
// accepts (with and without the details request) and to Translate for every
// route, and checks what comes out: a bitmap is whole and sound, a copy is
// the input, a PNG written from a bitmap reads back to the bitmap's pixels,
// and a decoded PNG written again reads back to the same bitmap.
#include "FuzzSupport.h"
#include "StreamChecks.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kPng = FourCC("PNG ");
constexpr uint32 kBits = FourCC("bits");

// The bitmap the add-on reads back from png, checked whole and sound;
// empty when it is too large to keep.
std::vector<uint8> ReadBack(const std::vector<uint8>& png, const char* what)
{
	BMessage limits;
	AddFuzzLimits(&limits);
	CaptureIO bits;
	if (!FuzzCheck(TranslateOnce(png.data(), png.size(), kPng, kBits, &limits, &bits) == B_OK, what)
		|| !bits.Whole())
		return {};
	FuzzCheck(CheckBitsStream(bits.Bytes()) == nullptr, CheckBitsStream(bits.Bytes()));
	return bits.Bytes();
}

// Each pixel of the input bitmap (alpha 255 for B_RGB32) in the bitmap read
// back from what the writer made of it.
void CheckSamePixels(const uint8* data, size_t size, const std::vector<uint8>& back)
{
	if (back.empty())
		return;
	BitmapHeader in = DecodeBitmapHeader(data);
	BitmapHeader out = DecodeBitmapHeader(back.data());
	uint32 width = uint32(out.right) + 1;
	uint32 height = uint32(out.bottom) + 1;
	if (!FuzzCheck(double(width) == std::ceil(double(in.right) - double(in.left)) + 1
				&& double(height) == std::ceil(double(in.bottom) - double(in.top)) + 1,
			"written PNG reads back to another size"))
		return;
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			const uint8* pixel = data + kBitmapHeaderSize + size_t(y) * in.rowBytes + 4 * x;
			if (pixel + 4 > data + size)
				return;  // the writer refuses such a stream; here only in case
			const uint8* got = back.data() + kBitmapHeaderSize + (size_t(y) * width + x) * 4;
			uint8 alpha = in.colorSpace == B_RGB32 ? 255 : pixel[3];
			if (!FuzzCheck(memcmp(got, pixel, 3) == 0 && got[3] == alpha,
					"written PNG reads back to other pixels"))
				return;
		}
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kPng});
	{
		BMemoryIO source(static_cast<const void*>(data), size);
		BMessage details;
		details.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
		AddFuzzLimits(&details);
		translator_info info{};
		FuzzCheck(Identify(&source, nullptr, &details, &info, 0) <= 0,
			"Identify returned a positive status");
	}

	CaptureIO copy;
	if (TranslateOnce(data, size, kPng, kPng, nullptr, &copy) == B_OK) {
		FuzzCheck(copy.Size() == size
				&& (size == 0 || memcmp(copy.Bytes().data(), data, size) == 0),
			"pass-through copy differs from the input");
	}

	// PNG to bits; the bitmap written again as PNG reads back to itself.
	BMessage limits;
	AddFuzzLimits(&limits);
	CaptureIO bits;
	if (TranslateOnce(data, size, kPng, kBits, &limits, &bits) == B_OK && bits.Whole()
		&& FuzzCheck(CheckBitsStream(bits.Bytes()) == nullptr, CheckBitsStream(bits.Bytes()))) {
		BMessage fast;
		AddFuzzLimits(&fast);
		fast.AddInt32("compression", 1);
		CaptureIO png;
		if (FuzzCheck(
				TranslateOnce(bits.Bytes().data(), bits.Bytes().size(), kBits, kPng, &fast, &png)
					== B_OK,
				"a decoded PNG cannot be written again")
			&& png.Whole()) {
			std::vector<uint8> back = ReadBack(png.Bytes(), "a rewritten PNG does not read back");
			FuzzCheck(back.empty() || back == bits.Bytes(),
				"a rewritten PNG reads back to another bitmap");
		}
	}

	// The input as a bitmap stream to PNG, at the level of the first byte.
	BMessage settings;
	AddFuzzLimits(&settings);
	settings.AddInt32("compression", size > 0 ? data[0] % 10 : 6);
	CaptureIO png;
	if (TranslateOnce(data, size, kBits, kPng, &settings, &png) == B_OK && png.Whole())
		CheckSamePixels(data, size, ReadBack(png.Bytes(), "a written PNG does not read back"));
	return 0;
}
