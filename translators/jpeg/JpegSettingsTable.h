// The JPEG add-on's settings table (SettingsTable.h): the describe answer,
// the lookup of a call's settings and the panel's labels come from it.
#ifndef JPEG_SETTINGS_TABLE_H
#define JPEG_SETTINGS_TABLE_H

#include "JpegSettings.h"
#include "SettingsTable.h"

SettingsTable<JpegSettings> JpegSettingsTable();

// The table's entry of key (which the table holds).
const SettingEntry<JpegSettings>& JpegSetting(const char* key);

#endif
