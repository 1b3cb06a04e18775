// Feeds one input to the JPEG add-on's Identify for every output type it
// accepts (with and without the details request) and to Translate for every
// route, and checks what comes out: a decoded bitmap is whole, sound, opaque
// and of the size Identify told (turned by the orientation it told); a JPEG
// written from it, or from the input taken as a bitmap, reads back to a
// bitmap of the same size; the writer makes the same bytes twice.
#include <cmath>

#include "FuzzSupport.h"
#include "StreamChecks.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kJpeg = FourCC("JPEG");
constexpr uint32 kBits = FourCC("bits");

// The bitmap the add-on reads back from jpeg, checked whole, sound and
// opaque; empty when it is too large to keep.
std::vector<uint8> ReadBack(const std::vector<uint8>& jpeg, const char* what)
{
	BMessage limits;
	AddFuzzLimits(&limits);
	CaptureIO bits;
	if (!FuzzCheck(TranslateOnce(jpeg.data(), jpeg.size(), kJpeg, kBits, &limits, &bits) == B_OK,
			what)
		|| !bits.Whole())
		return {};
	if (!FuzzCheck(CheckBitsStream(bits.Bytes()) == nullptr, CheckBitsStream(bits.Bytes())))
		return {};
	const std::vector<uint8>& bytes = bits.Bytes();
	for (size_t i = kBitmapHeaderSize + 3; i < bytes.size(); i += 4) {
		if (!FuzzCheck(bytes[i] == 255, "a decoded JPEG is not opaque"))
			break;
	}
	return bytes;
}

// Writes bits as JPEG with settings from seed, twice; checks the two agree
// and read back to the same size.
void WriteAndReadBack(const std::vector<uint8>& bits, uint8 seed, const char* what)
{
	BMessage settings;
	AddFuzzLimits(&settings);
	settings.AddInt32("quality", 1 + seed % 100);
	settings.AddInt32("subsampling", seed >> 7);
	settings.AddBool("progressive", (seed & 0x40) != 0);
	CaptureIO first;
	status_t status = TranslateOnce(bits.data(), bits.size(), kBits, kJpeg, &settings, &first);
	if (status != B_OK || !first.Whole())
		return;
	CaptureIO second;
	FuzzCheck(TranslateOnce(bits.data(), bits.size(), kBits, kJpeg, &settings, &second) == B_OK
			&& second.Bytes() == first.Bytes(),
		"the same bitmap written twice gives two JPEGs");
	std::vector<uint8> back = ReadBack(first.Bytes(), what);
	if (!back.empty()) {
		FuzzCheck(WidthOf(back) == WidthOf(bits) && HeightOf(back) == HeightOf(bits),
			"a written JPEG reads back to another size");
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kJpeg});
	BMessage details;
	const status_t identified = IdentifyAsWithDetails(data, size, kJpeg, &details);

	CaptureIO copy;
	if (TranslateOnce(data, size, kJpeg, kJpeg, nullptr, &copy) == B_OK) {
		FuzzCheck(copy.Size() == size
				&& (size == 0 || memcmp(copy.Bytes().data(), data, size) == 0),
			"pass-through copy differs from the input");
	}

	// JPEG to bits, of the size Identify told; the bitmap written again.
	BMessage limits;
	AddFuzzLimits(&limits);
	limits.AddBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, true);
	CaptureIO bits;
	if (TranslateOnce(data, size, kJpeg, kBits, &limits, &bits) == B_OK && bits.Whole()
		&& FuzzCheck(CheckBitsStream(bits.Bytes()) == nullptr, CheckBitsStream(bits.Bytes()))) {
		int32 width = 0;
		int32 height = 0;
		int32 orientation = 1;
		if (FuzzCheck(identified == B_OK, "a JPEG that decodes was not identified")
			&& details.FindInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, &width) == B_OK
			&& details.FindInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, &height) == B_OK) {
			details.FindInt32(B_TRANSLATOR_EXT_DETAIL_ORIENTATION, &orientation);
			bool swapped = orientation >= 5 && orientation <= 8;
			FuzzCheck(WidthOf(bits.Bytes()) == (swapped ? height : width)
					&& HeightOf(bits.Bytes()) == (swapped ? width : height),
				"the decoded size is not the size Identify told");
		}
		bool incomplete = false;
		if (limits.FindBool(B_TRANSLATOR_EXT_INCOMPLETE, &incomplete) == B_OK && incomplete) {
			const char* warning = nullptr;
			FuzzCheck(limits.FindString(B_TRANSLATOR_EXT_WARNING, &warning) == B_OK,
				"an incomplete JPEG comes without a warning");
		}
		WriteAndReadBack(bits.Bytes(), size > 0 ? data[size - 1] : 0,
			"a decoded JPEG written again does not read back");
	}

	// The input as a bitmap stream to JPEG.
	std::vector<uint8> input(data, data + size);
	if (size >= kBitmapHeaderSize)
		WriteAndReadBack(input, data[0], "a written JPEG does not read back");
	return 0;
}
