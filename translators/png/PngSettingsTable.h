// The PNG add-on's settings table (SettingsTable.h): its one setting, the
// zlib compression level of the PNG files it writes. The describe answer,
// the lookup of a call's level, the check that refuses a level out of range
// and the panel's slider come from it.
#ifndef PNG_SETTINGS_TABLE_H
#define PNG_SETTINGS_TABLE_H

#include "CompressionLevel.h"
#include "SettingsTable.h"

struct PngSettings {
	int32 compression = kDefaultCompression;
};

SettingsTable<PngSettings> PngSettingsTable();
// The table's one entry, "compression".
const SettingEntry<PngSettings>& CompressionSetting();

#endif
