// Feeds one input to the XPM add-on's Identify for every output type it
// accepts, then to Translate for every route of its routing table.
#include "FuzzSupport.h"

namespace {

constexpr uint32 kXpm = FourCC("XPM ");
constexpr uint32 kBits = FourCC("bits");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	IdentifyAll(data, size, {0, kBits, kXpm});
	TranslateOnce(data, size, kXpm, kBits, nullptr);
	TranslateOnce(data, size, kXpm, kXpm, nullptr);
	BMessage settings;
	settings.AddInt32("threshold", size > 0 ? data[0] : 1);
	TranslateOnce(data, size, kBits, kXpm, &settings);
	TranslateOnce(data, size, kBits, kXpm, nullptr);
	return 0;
}
