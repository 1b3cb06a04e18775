// Feeds one input to the PNG add-on's animation routes: Identify for the
// animated types, the input as a PNG to 'kmed' and as a 'kmed' stream to
// APNG, and checks what comes out: the animated bitmap stream is whole and
// sound, and an animation written as APNG reads back to the same pictures
// (what is written reads back). The limits are smaller than the other
// targets': every frame of an animation is a whole canvas.
#include "FuzzSupport.h"
#include "StreamChecks.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kPng = FourCC("PNG ");
constexpr uint32 kApng = FourCC("APNG");
constexpr uint32 kKmed = FourCC("kmed");

BMessage Limits(bool composed)
{
	BMessage settings;
	settings.AddInt64(B_TRANSLATION_MAX_PIXELS, int64(1) << 18);
	settings.AddInt64(B_TRANSLATION_MAX_FRAMES, 64);
	settings.AddBool(B_TRANSLATOR_EXT_COMPOSED, composed);
	return settings;
}

// The stream with its frames' running times cleared: APNG keeps a delay of
// more than 655.35 s only to the second.
std::vector<uint8> WithoutTimes(std::vector<uint8> stream)
{
	if (stream.size() < kKmedHeaderSize)
		return stream;
	KmedHeader header = DecodeKmedHeader(stream.data());
	size_t offset = kKmedHeaderSize;
	for (uint32 i = 0; i < header.frameCount && offset + 44 <= stream.size(); i++) {
		memset(stream.data() + offset + 8, 0, 4);
		BitmapHeader bitmap = DecodeBitmapHeader(stream.data() + offset + kKmedFrameChunkSize);
		offset += kKmedFrameChunkSize + kBitmapHeaderSize + bitmap.dataSize;
	}
	return stream;
}

// The APNG written from a sound 'kmed' stream of whole pictures, read back.
void CheckRewritten(const std::vector<uint8>& kmed)
{
	BMessage write = Limits(true);
	CaptureIO apng;
	if (!FuzzCheck(TranslateOnce(kmed.data(), kmed.size(), kKmed, kApng, &write, &apng) == B_OK,
			"a decoded animation cannot be written as APNG")
		|| !apng.Whole())
		return;
	BMessage read = Limits(true);
	CaptureIO back;
	if (!FuzzCheck(
			TranslateOnce(apng.Bytes().data(), apng.Bytes().size(), kPng, kKmed, &read, &back)
				== B_OK,
			"a written APNG does not read back")
		|| !back.Whole())
		return;
	FuzzCheck(WithoutTimes(back.Bytes()) == WithoutTimes(kmed),
		"a written APNG reads back to other pictures");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {kApng, kKmed});

	// The input as a PNG, still or animated, to 'kmed', and written again.
	BMessage settings = Limits(true);
	CaptureIO kmed;
	if (TranslateOnce(data, size, kPng, kKmed, &settings, &kmed) == B_OK && kmed.Whole()
		&& FuzzCheck(CheckKmedStream(kmed.Bytes()) == nullptr, CheckKmedStream(kmed.Bytes())))
		CheckRewritten(kmed.Bytes());

	// The input as a 'kmed' stream, its frames painted over each other or
	// standing alone, to APNG: the APNG reads back with as many frames.
	for (bool composed : {false, true}) {
		BMessage write = Limits(composed);
		CaptureIO apng;
		if (TranslateOnce(data, size, kKmed, kApng, &write, &apng) != B_OK || !apng.Whole())
			continue;
		BMessage read = Limits(true);
		CaptureIO back;
		if (FuzzCheck(
				TranslateOnce(apng.Bytes().data(), apng.Bytes().size(), kPng, kKmed, &read, &back)
					== B_OK,
				"an APNG written from a kmed stream does not read back")
			&& back.Whole() && size >= kKmedHeaderSize) {
			FuzzCheck(DecodeKmedHeader(back.Bytes().data()).frameCount
					== DecodeKmedHeader(data).frameCount,
				"an APNG written from a kmed stream has other frames");
		}
	}
	return 0;
}
