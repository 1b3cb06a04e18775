// Our own LZW decoder against giflib alone: a GIF translated to bits, to
// kmed and to composed kmed frames gives the same status and the same bytes
// with our decoder as with every image handed to giflib. The kmed stream
// written in one reading (the destination thrown away on a failure) ends
// with the status of the two readings, and on success their bytes.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "GifImageReader.h"

namespace {

constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kKmed = FourCC("kmed");

struct Result {
	status_t status;
	CaptureIO output;
};

void Translate(const uint8* data, size_t size, uint32 outType, bool composed, bool own,
	Result* result, bool discarded = false)
{
	BMessage settings;
	AddFuzzLimits(&settings);
	if (composed)
		settings.AddBool("kmed:composed", true);
	if (discarded)
		settings.AddBool("output:discarded-on-failure", true);
	UseOwnLzwDecoderForTesting(own);
	result->status = TranslateOnce(data, size, kGif, outType, &settings, &result->output);
	UseOwnLzwDecoderForTesting(true);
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
	struct Route {
		uint32 outType;
		bool composed;
	};
	for (Route route : {Route{kBits, false}, Route{kKmed, false}, Route{kKmed, true}}) {
		Result ours;
		Result theirs;
		Translate(data, size, route.outType, route.composed, true, &ours);
		Translate(data, size, route.outType, route.composed, false, &theirs);
		FuzzCheck(ours.status == theirs.status,
			"our decoder ends with another status than giflib's");
		FuzzCheck(ours.output.Size() == theirs.output.Size()
				&& ours.output.Bytes() == theirs.output.Bytes(),
			"our decoder writes other bytes than giflib's");
		if (route.outType == kKmed && !route.composed) {
			Result once;
			Translate(data, size, kKmed, false, true, &once, true);
			FuzzCheck(once.status == ours.status,
				"the kmed stream in one reading ends with another status than in two");
			FuzzCheck(once.status != B_OK
					|| (once.output.Size() == ours.output.Size()
						&& once.output.Bytes() == ours.output.Bytes()),
				"the kmed stream in one reading has other bytes than in two");
		}
	}
	return 0;
}
