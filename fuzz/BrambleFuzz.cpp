// Feeds one input to the PNG add-on's Identify for every output type it
// accepts and to Translate for every route, and checks what comes out: a
// bitmap result has a valid header and exactly dataSize bytes after it, and
// a PNG written from a bitmap reads back to the same pixels.
#include <cstring>
#include <vector>

#include "BitmapHeader.h"
#include "FuzzSupport.h"

namespace {

constexpr uint32 kPng = FourCC("PNG ");
constexpr uint32 kBits = FourCC("bits");

status_t TranslateInto(const uint8* data, size_t size, uint32 inType, uint32 outType,
	BMessage* settings, BMallocIO* destination)
{
	BMemoryIO source(static_cast<const void*>(data), size);
	translator_info info{};
	info.type = inType;
	status_t status = Translate(&source, &info, settings, outType, destination);
	if (status > 0)
		abort();
	return status;
}

// A successful bitmap result: a header the bitmap-stream test accepts, of
// the layout the add-ons write, and dataSize bytes after it.
void CheckBitmapResult(const BMallocIO& bits)
{
	if (bits.BufferLength() < kBitmapHeaderSize)
		abort();
	BitmapHeader header = DecodeBitmapHeader(static_cast<const uint8*>(bits.Buffer()));
	BitmapExtent extent;
	if (header.magic != B_TRANSLATOR_BITMAP || header.colorSpace != 0x2008
		|| CheckBitmapHeader(header, &extent) != B_OK || header.rowBytes != 4 * extent.width
		|| bits.BufferLength() != kBitmapHeaderSize + header.dataSize)
		abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kPng});
	{
		BMessage details;
		details.AddBool("details:wanted", true);
		BMemoryIO source(static_cast<const void*>(data), size);
		translator_info info{};
		if (Identify(&source, nullptr, &details, &info, 0) > 0)
			abort();
	}
	TranslateOnce(data, size, kPng, kPng, nullptr);

	// PNG to bits, with a pixel limit so that claimed sizes stay small.
	BMessage limits;
	limits.AddInt64("limits:max-pixels", 1 << 20);
	BMallocIO bits;
	if (TranslateInto(data, size, kPng, kBits, &limits, &bits) == B_OK) {
		CheckBitmapResult(bits);
		// The decoded bitmap written as PNG and read back gives it again.
		BMallocIO png;
		BMessage fast;
		fast.AddInt32("compression", 1);
		if (TranslateInto(static_cast<const uint8*>(bits.Buffer()), bits.BufferLength(), kBits,
				kPng, &fast, &png) != B_OK)
			abort();
		BMallocIO again;
		if (TranslateInto(static_cast<const uint8*>(png.Buffer()), png.BufferLength(), kPng,
				kBits, nullptr, &again) != B_OK
			|| again.BufferLength() != bits.BufferLength()
			|| memcmp(again.Buffer(), bits.Buffer(), bits.BufferLength()) != 0)
			abort();
	}

	// The input as a bitmap stream to PNG; what is written reads back to the
	// input's pixels.
	BMallocIO png;
	if (TranslateInto(data, size, kBits, kPng, &limits, &png) == B_OK) {
		BMallocIO back;
		if (TranslateInto(static_cast<const uint8*>(png.Buffer()), png.BufferLength(), kPng,
				kBits, nullptr, &back) != B_OK)
			abort();
		CheckBitmapResult(back);
		BitmapHeader header = DecodeBitmapHeader(data);
		BitmapExtent extent;
		CheckBitmapHeader(header, &extent);
		const uint8* pixels = static_cast<const uint8*>(back.Buffer()) + kBitmapHeaderSize;
		for (uint32 y = 0; y < extent.height; y++) {
			const uint8* row = data + kBitmapHeaderSize + size_t(y) * header.rowBytes;
			for (uint32 x = 0; x < extent.width; x++) {
				const uint8* in = row + 4 * size_t(x);
				const uint8* out = pixels + (size_t(y) * extent.width + x) * 4;
				uint8 alpha = header.colorSpace == 0x0008 ? 255 : in[3];
				if (memcmp(in, out, 3) != 0 || out[3] != alpha)
					abort();
			}
		}
	}
	return 0;
}
