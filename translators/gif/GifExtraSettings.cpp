#include "GifExtraSettings.h"

#include "GifSettingsVocabulary.h"

GifExtraSettings ReadExtraSettings(const BMessage* ioExtension)
{
	// The table's entries say what a speed or a loop count out of range
	// gives: the default speed; below 0 no loop block, above 65535 that.
	GifCallSettings settings{};
	ApplyTable(GifSettingsTable(), ioExtension, &settings);
	return settings;
}
