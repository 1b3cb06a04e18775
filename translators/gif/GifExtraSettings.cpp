#include "GifExtraSettings.h"

#include "GifSettingsVocabulary.h"
#include "TranslatorExtensions.h"

GifExtraSettings ReadExtraSettings(const BMessage* ioExtension)
{
	// The table's entries say what a speed or a loop count out of range
	// gives: the default speed; below 0 no loop block, above 65535 that.
	GifCallSettings settings{};
	ApplyTable(GifSettingsTable(), ioExtension, &settings);
	int32 threads;
	if (ioExtension != nullptr
		&& ioExtension->FindInt32(B_TRANSLATOR_EXT_THREADS, &threads) == B_OK)
		settings.threads = threads < 1 ? 1 : threads;
	return settings;
}
