// The GIF add-on's settings table (SettingsTable.h): the settings-message
// keys it reads, their types, the names of enumerated values, the
// meaningful ranges, the compiled-in defaults, the panel's labels and a help
// line each. This table is the one place that names them; the answer to a
// host's describe request, the apply step of a settings message, the range
// check of the settings file and the panel's labels come from it.
#ifndef GIF_SETTINGS_VOCABULARY_H
#define GIF_SETTINGS_VOCABULARY_H

#include "GifExtraSettings.h"
#include "GifSettings.h"
#include "Message.h"
#include "SettingsTable.h"

// What one call works with: the shared record and the settings of the call
// alone. The table's entries point at members of either.
struct GifCallSettings : GifSettings, GifExtraSettings { };

// Every key, in the order a host should show them.
SettingsTable<GifCallSettings> GifSettingsTable();

// The entry of one key of the table.
inline const SettingEntry<GifCallSettings>& GifSetting(const char* key)
{
	return SettingOf(GifSettingsTable(), key);
}

// Adds the table to message (the fields of TranslatorExtensions.h), with
// the current value of each key the settings file changes. B_OK, or the
// first failure to add a field.
status_t DescribeGifSettings(BMessage* message);

#endif
