// The GIF add-on's settings as a host learns them: the settings-message keys
// it reads, their types, the names of enumerated values, the meaningful
// ranges, the compiled-in defaults and a help line each. This table is the
// one place that names them; the answer to a host's describe request
// (TranslatorExtensions.h) and the range check of the settings file come
// from it.
#ifndef GIF_SETTINGS_VOCABULARY_H
#define GIF_SETTINGS_VOCABULARY_H

#include <span>

#include "GifSettings.h"
#include "Message.h"
#include "TypeConstants.h"

struct GifSettingKey {
	// How the key's value lives in the record; kCallNumber is an int32 of the
	// settings message alone (GifExtraSettings.h), not in the record.
	enum Kind { kFlag, kNumber, kColor, kCallNumber };

	const char* key;
	Kind kind;
	uint8 GifSettings::*flag;  // kFlag
	int32 GifSettings::*number;  // kNumber
	// For an enumerated number: the name of value i is names[i], and the
	// meaningful range is 0 ... names.size() - 1.
	std::span<const char* const> names;
	// For a number that is not enumerated: the meaningful range.
	int32 low;
	int32 high;
	const char* help;
	int32 callDefault = 0;  // kCallNumber

	type_code Type() const;
	bool HasRange() const { return kind == kNumber || kind == kCallNumber; }
	int32 Low() const { return names.empty() ? low : 0; }
	int32 High() const { return names.empty() ? high : int32(names.size()) - 1; }
};

// Every key, in the order a host should show them.
std::span<const GifSettingKey> GifSettingKeys();

// Adds the vocabulary to message (the fields of TranslatorExtensions.h).
// B_OK, or the first failure to add a field.
status_t DescribeGifSettings(BMessage* message);

// Calls report(key, value) for each number of settings outside its
// meaningful range. The values still take their usual effect; this only
// tells.
template<typename Report>
void ForEachOutOfRange(const GifSettings& settings, Report&& report)
{
	for (const GifSettingKey& entry : GifSettingKeys()) {
		if (!entry.HasRange() || entry.number == nullptr)
			continue;
		int32 value = settings.*entry.number;
		if (value < entry.Low() || value > entry.High())
			report(entry, value);
	}
}

#endif
