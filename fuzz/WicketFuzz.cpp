// Feeds one input to the GIF add-on's Identify for every output type it
// accepts, then to Translate for every route of its routing table, and
// checks what comes out: bitmaps and animated bitmaps (composed frames too)
// are whole and sound, a copy is the input, a GIF written from a bitmap is
// read by giflib with the bitmap's size and colour indices within its colour
// map, and an animated GIF written from an animated bitmap stream is read by
// giflib with one image per frame, each within the screen and its table.
#include <cstdlib>

#include "FuzzSupport.h"
#include "GifChecks.h"
#include "StreamChecks.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kKmed = FourCC("kmed");

void CheckAnimationReadsBack(const CaptureIO& gifOutput)
{
	if (!gifOutput.Whole())
		return;
	GifMemoryInput input{&gifOutput.Bytes(), 0};
	int error = 0;
	GifFileType* gif = DGifOpen(&input, ReadGifMemory, &error);
	if (!FuzzCheck(gif != nullptr, "giflib cannot open the animated GIF written"))
		return;
	if (FuzzCheck(DGifSlurp(gif) == GIF_OK, "giflib cannot read the animated GIF written")) {
		for (int i = 0; i < gif->ImageCount; i++) {
			const GifImageDesc& desc = gif->SavedImages[i].ImageDesc;
			const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
			if (!FuzzCheck(map != nullptr && desc.Left + desc.Width <= gif->SWidth
						&& desc.Top + desc.Height <= gif->SHeight,
					"an image of the animated GIF has no table or leaves the screen"))
				break;
		}
	}
	DGifCloseFile(gif, &error);
}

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
	BMessage composed;
	AddFuzzLimits(&composed);
	composed.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	CaptureIO frames;
	if (TranslateOnce(data, size, kGif, kKmed, &composed, &frames) == B_OK && frames.Whole())
		FuzzCheck(CheckKmedStream(frames.Bytes()) == nullptr, CheckKmedStream(frames.Bytes()));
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

	// The input as an animated bitmap stream, the same byte choosing the
	// palette (web safe, optimized or best) and how frames are taken.
	BMessage animation;
	AddFuzzLimits(&animation);
	animation.AddInt32("palette", (pick & 3) == 3 ? 4 : (pick & 3) == 1 ? 2 : 0);
	animation.AddBool(B_TRANSLATOR_EXT_COMPOSED, (pick >> 6) & 1);
	animation.AddInt32("transparency", (pick >> 2) & 3);
	CaptureIO animated;
	if (TranslateOnce(data, size, kKmed, kGif, &animation, &animated) == B_OK)
		CheckAnimationReadsBack(animated);
	return 0;
}
