/*
 * Holds the level shared between panel and translations, and works out which level a call uses and
 * whether its rows get run-length matching.
 */
#include "CompressionLevel.h"

#include "ColorCensus.h"
#include "PngSettingsTable.h"

std::atomic<int32> compressionLevel{PngSettings{}.compression};

bool IsCompressionLevel(int32 level)
{
	return CompressionSetting().InRange(level);
}

int32 LookupCompression(const BMessage* settings)
{
	// The settings are applied to a local copy, so compressionLevel itself stays unchanged here.
	PngSettings call{compressionLevel.load(std::memory_order_relaxed)};
	ApplyTable(PngSettingsTable(), settings, &call);
	return call.compression;
}

bool RunLengthMatching(int32 level, uint8 colorType, uint8 bitDepth)
{
	// The rows libpng filters: whole bytes per sample, no palette.
	return level == 1 && bitDepth == 8 && colorType != kPngPalette;
}
