// Feeds one input to the XPM add-on's Identify for every output type it
// accepts, then to Translate for every route of its routing table.
#include <cstdlib>

#include "FuzzSupport.h"
#include "TranslatorAddOn.h"

namespace {

constexpr uint32 kXpm = FourCC("XPM ");
constexpr uint32 kBits = FourCC("bits");

void Run(const uint8* data, size_t size, uint32 inType, uint32 outType, BMessage* settings)
{
	BMemoryIO source(static_cast<const void*>(data), size);
	CountingIO destination;
	translator_info info{};
	info.type = inType;
	status_t status = Translate(&source, &info, settings, outType, &destination);
	if (status > 0)
		abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	for (uint32 outType : {uint32(0), kBits, kXpm}) {
		BMemoryIO source(static_cast<const void*>(data), size);
		translator_info info{};
		status_t status = Identify(&source, nullptr, nullptr, &info, outType);
		if (status > 0)
			abort();
	}
	Run(data, size, kXpm, kBits, nullptr);
	Run(data, size, kXpm, kXpm, nullptr);
	BMessage settings;
	settings.AddInt32("threshold", size > 0 ? data[0] : 1);
	Run(data, size, kBits, kXpm, &settings);
	Run(data, size, kBits, kXpm, nullptr);
	return 0;
}
