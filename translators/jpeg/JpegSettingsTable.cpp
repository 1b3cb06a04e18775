/*
 * Describes the fields of JpegSettings as table rows: the message key, the kind of value, the
 * member it is stored in, its bounds or names, and the help and panel texts. LookupJpegSettings
 * applies the whole table to a record, and JpegSetting finds one row by its key.
 */
#include "JpegSettingsTable.h"

namespace {

// A name's index is the value stored, so these lists must keep the order of the enums in
// JpegSettings.h: "4:4:4" is at 1, which is kSubsampling444.
const char* const kSubsamplingNames[] = {"4:2:0", "4:4:4"};
const char* const kOrientationNames[] = {"apply", "keep"};
const char* const kDamagedNames[] = {"warn", "accept", "refuse"};

// The member pointer has to suit the kind: number for int32 fields, flag for uint8, color for
// rgb_color. Designated initializers must follow the order in which SettingEntry declares its
// members.
const SettingEntry<JpegSettings> kTable[] = {
	{.key = "quality",
		.kind = SettingKind::kNumber,
		.number = &JpegSettings::quality,
		.low = kMinQuality,
		.high = kMaxQuality,
		.help = "quality of JPEG output, 1 (smallest) to 100 (best), as cjpeg -quality",
		.panel = {.label = "Quality", .lowLabel = "Smallest", .highLabel = "Best"}},
	{.key = "progressive",
		.kind = SettingKind::kFlag,
		.flag = &JpegSettings::progressive,
		.help = "write JPEG output as progressive scans",
		.panel = {.label = "Progressive"}},
	{.key = "subsampling",
		.kind = SettingKind::kEnum,
		.number = &JpegSettings::subsampling,
		.names = kSubsamplingNames,
		.outside = OutOfRange::kIgnore,
		.help = "chroma subsampling of JPEG output: 4:2:0 (half the colour resolution) or 4:4:4",
		.panel = {.label = "Full colour resolution (4:4:4)"}},
	{.key = "orientation",
		.kind = SettingKind::kEnum,
		.number = &JpegSettings::orientation,
		.names = kOrientationNames,
		.outside = OutOfRange::kIgnore,
		.help = "JPEG input's EXIF orientation: apply it (turn the image upright) or keep the "
				"pixels as stored",
		.panel = {.label = "Keep the stored orientation"}},
	{.key = "background",
		.kind = SettingKind::kColor,
		.color = &JpegSettings::background,
		.help = "colour that transparent pixels are composed onto in JPEG output, R,G,B",
		.panel = {}},
	{.key = "damaged",
		.kind = SettingKind::kEnum,
		.number = &JpegSettings::damaged,
		.names = kDamagedNames,
		.outside = OutOfRange::kIgnore,
		.help = "JPEG input cut short or damaged: warn (decode what is there, exit status 1), "
				"accept (the same, status 0) or refuse",
		.panel = {}},
};

}  // namespace

SettingsTable<JpegSettings> JpegSettingsTable()
{
	return kTable;
}

const SettingEntry<JpegSettings>& JpegSetting(const char* key)
{
	return SettingOf(JpegSettingsTable(), key);
}
