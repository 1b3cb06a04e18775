// Feeds one input to the GIF add-on's Identify for every output type it
// accepts, then to Translate for every route of its routing table.
#include <cstdlib>

#include "FuzzSupport.h"

namespace {

constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kKmed = FourCC("kmed");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Keep the settings file of whoever runs the fuzzer out of it.
	setenv("XDG_CONFIG_HOME", "/nonexistent-transkit-fuzz", 1);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kGif, kKmed});
	TranslateOnce(data, size, kGif, kBits, nullptr);
	TranslateOnce(data, size, kGif, kKmed, nullptr);
	TranslateOnce(data, size, kGif, kGif, nullptr);

	// The encoder with the last byte choosing its settings.
	BMessage settings;
	uint8 pick = size > 0 ? data[size - 1] : 0;
	settings.AddInt32("palette", pick & 3);
	settings.AddInt32("transparency", (pick >> 2) & 3);
	settings.AddBool("dither", (pick >> 4) & 1);
	settings.AddBool("interlace", (pick >> 5) & 1);
	settings.AddInt32("threshold", 128);
	TranslateOnce(data, size, kBits, kGif, &settings);
	return 0;
}
