#include "WebpSettingsTable.h"

namespace {

// Value i of "lossless" is kLosslessNames[i].
const char* const kLosslessNames[] = {"false", "true", "auto"};
const char* const kLosslessLabels[] = {"Lossy", "Lossless", "Lossless up to 256 colours"};

// A quality or method out of range is taken as given by the lookup; the
// writer then refuses it (CheckWebpSettings). A loop count is clamped to
// the 16 bits WebP stores, and any count below 0 means played once.
const SettingEntry<WebpSettings> kTable[] = {
	{.key = "lossless",
		.kind = SettingKind::kEnum,
		.number = &WebpSettings::lossless,
		.names = kLosslessNames,
		.help = "false (lossy), true, or auto: lossless for images of at most 256 colours",
		.panel = {.label = "Coding", .valueLabels = kLosslessLabels}},
	{.key = "quality",
		.kind = SettingKind::kNumber,
		.number = &WebpSettings::quality,
		.low = 0,
		.high = 100,
		.help = "lossy quality 0 (smallest) to 100 (best); lossless: effort, 100 smallest",
		.panel = {.label = "Quality", .lowLabel = "Smallest", .highLabel = "Best"}},
	{.key = "method",
		.kind = SettingKind::kNumber,
		.number = &WebpSettings::method,
		.low = 0,
		.high = 6,
		.help = "encoder effort, 0 (fastest) to 6 (smallest files)",
		.panel = {.label = "Method", .lowLabel = "Fastest", .highLabel = "Smallest"}},
	{.key = "loop",
		.kind = SettingKind::kNumber,
		.number = &WebpSettings::loop,
		.low = kNoLoopBlock,
		.high = kMostLoops,
		.outside = OutOfRange::kClamp,
		.help = "animations written: times played again, 0 forever, -1 played once"},
};

}  // namespace

SettingsTable<WebpSettings> WebpSettingsTable()
{
	return kTable;
}

const SettingEntry<WebpSettings>& WebpSetting(const char* key)
{
	return SettingOf(WebpSettingsTable(), key);
}
