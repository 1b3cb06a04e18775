#include "XpmSettingsTable.h"

namespace {

// Alpha is 0 ... 255: 0 writes no pixel as None, 256 every pixel. The
// panel's slider offers the thresholds between; a value out of range is
// taken as given.
const SettingEntry<XpmSettings> kTable[] = {
	{.key = "threshold",
		.kind = SettingKind::kNumber,
		.number = &XpmSettings::threshold,
		.low = 0,
		.high = 256,
		.help = "alpha below which a pixel is written as None (0 none, 256 every pixel)",
		.panel = {.label = "Alpha Threshold", .sliderLow = 1, .sliderHigh = 255}},
};

}  // namespace

SettingsTable<XpmSettings> XpmSettingsTable()
{
	return kTable;
}
