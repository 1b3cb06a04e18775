// Feeds one input to the WebP add-on's Identify for every output type it
// accepts (with and without the details request) and to Translate for every
// route, and checks what comes out: a decoded bitmap or animated stream is
// whole and sound and of the size Identify told; a WebP written from it, or
// from the input taken as a bitmap, reads back to the same size (an
// animation to as many frames or fewer: a frame that changes nothing is
// merged into the one before it); the writer makes the same bytes twice.
#include <cmath>

#include "FuzzSupport.h"
#include "StreamChecks.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kWebp = FourCC("WEBP");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kKmed = FourCC("kmed");

// The stream the add-on reads back from webp as outType, checked whole and
// sound; empty when it is too large to keep or was refused.
std::vector<uint8> ReadBack(const std::vector<uint8>& webp, uint32 outType, const char* what)
{
	BMessage limits;
	AddFuzzLimits(&limits);
	CaptureIO out;
	if (!FuzzCheck(TranslateOnce(webp.data(), webp.size(), kWebp, outType, &limits, &out) == B_OK,
			what)
		|| !out.Whole())
		return {};
	const char* problem
		= outType == kBits ? CheckBitsStream(out.Bytes()) : CheckKmedStream(out.Bytes());
	if (!FuzzCheck(problem == nullptr, problem))
		return {};
	return out.Bytes();
}

// Writes stream (of inType) as WebP with settings from seed, twice; checks
// the two agree and give back what the reader makes of them.
void WriteAndReadBack(const std::vector<uint8>& stream, uint32 inType, uint8 seed, const char* what)
{
	BMessage settings;
	AddFuzzLimits(&settings);
	settings.AddInt32("lossless", seed % 3);
	settings.AddInt32("quality", (seed >> 2) % 101);
	settings.AddInt32("method", seed >> 5 > 6 ? 6 : seed >> 5);
	CaptureIO first;
	status_t status = TranslateOnce(stream.data(), stream.size(), inType, kWebp, &settings, &first);
	if (status != B_OK || !first.Whole())
		return;
	CaptureIO second;
	FuzzCheck(TranslateOnce(stream.data(), stream.size(), inType, kWebp, &settings, &second) == B_OK
			&& second.Bytes() == first.Bytes(),
		"the same input written twice gives two WebP files");
	if (inType == kBits) {
		std::vector<uint8> back = ReadBack(first.Bytes(), kBits, what);
		if (!back.empty()) {
			FuzzCheck(WidthOf(back) == WidthOf(stream) && HeightOf(back) == HeightOf(stream),
				"a written WebP reads back to another size");
		}
		return;
	}
	std::vector<uint8> back = ReadBack(first.Bytes(), kKmed, what);
	if (!back.empty()) {
		KmedHeader written = DecodeKmedHeader(stream.data());
		KmedHeader read = DecodeKmedHeader(back.data());
		FuzzCheck(read.frameCount >= 1 && read.frameCount <= written.frameCount,
			"a written animation reads back to more frames, or none");
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kKmed, kWebp});
	BMessage details;
	const status_t identified = IdentifyAsWithDetails(data, size, kWebp, &details);

	// WebP to bits, of the size Identify told; the bitmap written again.
	BMessage limits;
	AddFuzzLimits(&limits);
	CaptureIO bits;
	if (TranslateOnce(data, size, kWebp, kBits, &limits, &bits) == B_OK && bits.Whole()
		&& FuzzCheck(CheckBitsStream(bits.Bytes()) == nullptr, CheckBitsStream(bits.Bytes()))) {
		int32 width = 0;
		int32 height = 0;
		if (FuzzCheck(identified == B_OK, "a WebP that decodes was not identified")
			&& details.FindInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, &width) == B_OK
			&& details.FindInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, &height) == B_OK) {
			FuzzCheck(WidthOf(bits.Bytes()) == width && HeightOf(bits.Bytes()) == height,
				"the decoded size is not the size Identify told");
		}
		WriteAndReadBack(bits.Bytes(), kBits, size > 0 ? data[size - 1] : 0,
			"a decoded WebP written again does not read back");
	}

	// WebP to the animated stream; the animation written again.
	BMessage animated;
	AddFuzzLimits(&animated);
	CaptureIO kmed;
	if (TranslateOnce(data, size, kWebp, kKmed, &animated, &kmed) == B_OK && kmed.Whole()
		&& FuzzCheck(CheckKmedStream(kmed.Bytes()) == nullptr, CheckKmedStream(kmed.Bytes()))) {
		WriteAndReadBack(kmed.Bytes(), kKmed, size > 1 ? data[size - 2] : 0,
			"a decoded animation written again does not read back");
	}

	// The input as a bitmap stream to WebP.
	std::vector<uint8> input(data, data + size);
	if (size >= kBitmapHeaderSize)
		WriteAndReadBack(input, kBits, data[0], "a written WebP does not read back");
	return 0;
}
