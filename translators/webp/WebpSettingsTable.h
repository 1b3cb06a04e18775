// The WebP add-on's settings table (SettingsTable.h): how the files it
// writes are coded. "lossless" is false (lossy), true, or auto (the default:
// lossless for a picture of at most 256 colours, which lossless WebP codes
// through a palette, lossy for anything richer); "quality" is the lossy
// quality, and for lossless coding how hard the encoder tries; "method" is
// the encoder's effort, 0 fastest to 6 smallest; "loop" is the loop count of
// animations written, as the GIF add-on counts it. The describe answer, the
// lookup of a call's settings, the range checks and the panel come from it.
#ifndef WEBP_SETTINGS_TABLE_H
#define WEBP_SETTINGS_TABLE_H

#include "SettingsTable.h"

enum : int32 {
	kLossy = 0,
	kLossless = 1,
	kLosslessAuto = 2,
};

constexpr int32 kNoLoopBlock = -1;
constexpr int32 kMostLoops = 65535;

struct WebpSettings {
	int32 lossless = kLosslessAuto;
	int32 quality = 75;
	int32 method = 4;
	int32 loop = 0;
};

SettingsTable<WebpSettings> WebpSettingsTable();
// The table's entry of key (one of the four above).
const SettingEntry<WebpSettings>& WebpSetting(const char* key);

#endif
