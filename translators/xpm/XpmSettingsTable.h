// The XPM add-on's settings table (SettingsTable.h): its one setting, the
// alpha threshold below which a pixel is written as None. The describe
// answer, the lookup of a call's threshold and the panel's slider come from
// it.
#ifndef XPM_SETTINGS_TABLE_H
#define XPM_SETTINGS_TABLE_H

#include "SettingsTable.h"

struct XpmSettings {
	int32 threshold = 1;
};

SettingsTable<XpmSettings> XpmSettingsTable();

#endif
