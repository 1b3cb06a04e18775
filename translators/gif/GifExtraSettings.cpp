#include "GifExtraSettings.h"

#include "BestQuantizer.h"

GifExtraSettings ReadExtraSettings(const BMessage* ioExtension)
{
	GifExtraSettings settings{kDefaultBestSpeed};
	if (ioExtension == nullptr)
		return settings;
	int32 number;
	if (ioExtension->FindInt32("speed", &number) == B_OK && number >= kMinBestSpeed
		&& number <= kMaxBestSpeed)
		settings.speed = number;
	// A loop count is a 16-bit field; anything below 0 means no loop block.
	if (ioExtension->FindInt32("loop", &number) == B_OK)
		settings.loop = number < 0 ? kNoLoopBlock : number > 65535 ? 65535 : number;
	return settings;
}
