// Feeds one input to the GIF add-on's Identify for every output type it
// accepts, then to Translate for every route of its routing table.
#include <cstdlib>

#include "FuzzSupport.h"
#include "TranslatorAddOn.h"

namespace {

constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kKmed = FourCC("kmed");

void Run(const uint8* data, size_t size, uint32 inType, uint32 outType, BMessage* settings)
{
	BMemoryIO source(static_cast<const void*>(data), size);
	CountingIO destination;
	translator_info info{};
	info.type = inType;
	status_t status = Translate(&source, &info, settings, outType, &destination);
	if (status > 0)
		abort();   // a status is B_OK or negative
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Keep the settings file of whoever runs the fuzzer out of it.
	setenv("XDG_CONFIG_HOME", "/nonexistent-transkit-fuzz", 1);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	for (uint32 outType : {uint32(0), kBits, kGif, kKmed}) {
		BMemoryIO source(static_cast<const void*>(data), size);
		translator_info info{};
		status_t status = Identify(&source, nullptr, nullptr, &info, outType);
		if (status > 0)
			abort();
	}

	Run(data, size, kGif, kBits, nullptr);
	Run(data, size, kGif, kKmed, nullptr);
	Run(data, size, kGif, kGif, nullptr);

	// The encoder with the first bytes choosing its settings.
	BMessage settings;
	uint8 pick = size > 0 ? data[size - 1] : 0;
	settings.AddInt32("palette", pick & 3);
	settings.AddInt32("transparency", (pick >> 2) & 3);
	settings.AddBool("dither", (pick >> 4) & 1);
	settings.AddBool("interlace", (pick >> 5) & 1);
	settings.AddInt32("threshold", 128);
	Run(data, size, kBits, kGif, &settings);
	return 0;
}
