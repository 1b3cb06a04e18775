#include "CompressionLevel.h"

#include "PngSettingsTable.h"

std::atomic<int32> compressionLevel{PngSettings{}.compression};

bool IsCompressionLevel(int32 level)
{
	return CompressionSetting().InRange(level);
}

int32 LookupCompression(const BMessage* settings)
{
	PngSettings call{compressionLevel.load(std::memory_order_relaxed)};
	ApplyTable(PngSettingsTable(), settings, &call);
	return call.compression;
}
