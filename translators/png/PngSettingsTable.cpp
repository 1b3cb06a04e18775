#include "PngSettingsTable.h"

namespace {

// A level out of range is taken as given by the lookup; the writer then
// refuses it (IsCompressionLevel).
const SettingEntry<PngSettings> kTable[] = {
	{.key = kCompressionKey,
		.kind = SettingKind::kNumber,
		.number = &PngSettings::compression,
		.low = kMinCompression,
		.high = kMaxCompression,
		.help = "zlib compression level of PNG output, 0 (fastest) to 9 (smallest)",
		.panel = {.label = "Compression level", .lowLabel = "Fastest", .highLabel = "Smallest"}},
};

}  // namespace

SettingsTable<PngSettings> PngSettingsTable()
{
	return kTable;
}

const SettingEntry<PngSettings>& CompressionSetting()
{
	return kTable[0];
}
