// Feeds one input to the GIF add-on's Identify for every output type it
// accepts, then to Translate for every route of its routing table, and
// checks what comes out: bitmaps and animated bitmaps are whole and sound, a
// copy is the input, and a GIF written from a bitmap is read by giflib with
// the bitmap's size and colour indices within its colour map.
#include <cstdlib>

#include "FuzzSupport.h"
#include "GifChecks.h"
#include "StreamChecks.h"

namespace {

constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kKmed = FourCC("kmed");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Keep the settings file of whoever runs the fuzzer out of it.
	setenv("XDG_CONFIG_HOME", "/dev/null/transkit-fuzz", 1);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kGif, kKmed});

	BMessage limits;
	AddFuzzLimits(&limits);
	CaptureIO bits;
	if (TranslateOnce(data, size, kGif, kBits, &limits, &bits) == B_OK && bits.Whole())
		FuzzCheck(CheckBitsStream(bits.Bytes()) == nullptr, CheckBitsStream(bits.Bytes()));
	CaptureIO kmed;
	if (TranslateOnce(data, size, kGif, kKmed, &limits, &kmed) == B_OK && kmed.Whole())
		FuzzCheck(CheckKmedStream(kmed.Bytes()) == nullptr, CheckKmedStream(kmed.Bytes()));
	CaptureIO copy;
	if (TranslateOnce(data, size, kGif, kGif, nullptr, &copy) == B_OK) {
		FuzzCheck(copy.Size() == size
				&& (size == 0 || memcmp(copy.Bytes().data(), data, size) == 0),
			"pass-through copy differs from the input");
	}

	// The encoder with the last byte choosing its settings.
	BMessage settings;
	AddFuzzLimits(&settings);
	uint8 pick = size > 0 ? data[size - 1] : 0;
	settings.AddInt32("palette", pick & 3);
	settings.AddInt32("transparency", (pick >> 2) & 3);
	settings.AddBool("dither", (pick >> 4) & 1);
	settings.AddBool("interlace", (pick >> 5) & 1);
	settings.AddInt32("threshold", 128);
	CaptureIO gif;
	if (TranslateOnce(data, size, kBits, kGif, &settings, &gif) == B_OK)
		CheckGifReadsBack(data, size, gif);
	return 0;
}
