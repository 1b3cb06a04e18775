/*
 * Turns the messages in which add-ons describe their settings into a flat list of entries, and
 * answers questions from it. Learn asks an add-on for its description and hands it to Add, which
 * appends one entry per key. Find, ValueOf and HelpText then read the list in the order it was
 * learned, so they see nothing until Learn or Add has run.
 */
#include "SettingsVocabulary.h"

#include <cstdio>

#include "TranslatorExtensions.h"
#include "TypeConstants.h"

std::optional<std::pair<int32, int32>> SettingKey::Bounds() const
{
	// A stated range wins over the names; without one, three names give 0 to 2.
	if (range)
		return range;
	if (!names.empty())
		return std::make_pair(int32(0), int32(names.size() - 1));
	return std::nullopt;
}

namespace {

// The value of field as --set would write it (a name for an enumerated
// key's named value), or "" when the description holds none.
std::string ValueText(const BMessage& description, const std::string& field,
	const std::vector<std::string>& names)
{
	int32 number;
	bool flag;
	const void* data = nullptr;
	ssize_t size = 0;
	if (description.FindInt32(field.c_str(), &number) == B_OK) {
		// A number outside the names is kept as digits: with three names, 1 gives the second name
		// and 7 gives "7". The check for negatives must precede the cast to size_t.
		if (number >= 0 && size_t(number) < names.size())
			return names[size_t(number)];
		return std::to_string(number);
	}
	if (description.FindBool(field.c_str(), &flag) == B_OK)
		return flag ? "true" : "false";
	// Four bytes are read below, so shorter data counts as no value.
	if (description.FindData(field.c_str(), B_RGB_COLOR_TYPE, &data, &size) == B_OK && size >= 4) {
		const auto* bytes = static_cast<const uint8*>(data);
		return std::to_string(bytes[0]) + "," + std::to_string(bytes[1]) + ","
			+ std::to_string(bytes[2]) + "," + std::to_string(bytes[3]);
	}
	return "";
}

}  // namespace

void SettingsVocabulary::Learn(const BTranslatorRoster& roster)
{
	for (int32 id = 1; id <= roster.CountTranslators(); id++)
		Learn(roster, id);
}

void SettingsVocabulary::Learn(const BTranslatorRoster& roster, translator_id id)
{
	BMessage description;
	description.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
	// An add-on that fails to answer adds no entries, and the caller is not told.
	if (roster.GetConfigurationMessage(id, &description) != B_OK)
		return;
	const char* path = nullptr;
	const char* stem = nullptr;
	roster.GetTranslatorFile(id, &path, &stem);
	Add(stem != nullptr ? stem : "", description);
}

void SettingsVocabulary::Add(const std::string& addOn, const BMessage& description)
{
	const char* key = nullptr;
	for (int32 i = 0; description.FindString(B_TRANSLATOR_EXT_SETTINGS_KEYS, i, &key) == B_OK;
		 i++) {
		SettingKey entry;
		entry.addOn = addOn;
		entry.key = key;
		const std::string& prefix = entry.key;
		int32 type = 0;
		if (description.FindInt32((prefix + B_TRANSLATOR_EXT_KEY_TYPE).c_str(), &type) == B_OK)
			entry.type = type_code(type);
		const char* name = nullptr;
		for (int32 n = 0;
			 description.FindString((prefix + B_TRANSLATOR_EXT_KEY_NAMES).c_str(), n, &name)
			 == B_OK;
			 n++)
			entry.names.push_back(name);
		int32 low;
		int32 high;
		// A range needs both its ends, low at index 0 and high at index 1; with one missing the
		// entry has none.
		if (description.FindInt32((prefix + B_TRANSLATOR_EXT_KEY_RANGE).c_str(), 0, &low) == B_OK
			&& description.FindInt32((prefix + B_TRANSLATOR_EXT_KEY_RANGE).c_str(), 1, &high)
				== B_OK)
			entry.range = std::make_pair(low, high);
		const char* help = nullptr;
		if (description.FindString((prefix + B_TRANSLATOR_EXT_KEY_HELP).c_str(), &help) == B_OK)
			entry.help = help;
		const char* unit = nullptr;
		if (description.FindString((prefix + B_TRANSLATOR_EXT_KEY_UNIT).c_str(), &unit) == B_OK)
			entry.unit = unit;

		// The names must be read by now, since ValueText uses them to turn a numeric default or
		// current value into its name.
		entry.defaultText
			= ValueText(description, prefix + B_TRANSLATOR_EXT_KEY_DEFAULT, entry.names);
		entry.currentText
			= ValueText(description, prefix + B_TRANSLATOR_EXT_KEY_CURRENT, entry.names);
		fKeys.push_back(std::move(entry));
	}
}

std::vector<const SettingKey*> SettingsVocabulary::Find(const std::string& key) const
{
	// The pointers lead into fKeys, so a later Learn or Add may leave them dangling.
	std::vector<const SettingKey*> found;
	for (const SettingKey& entry : fKeys) {
		if (entry.key == key)
			found.push_back(&entry);
	}
	return found;
}

std::optional<int32> SettingsVocabulary::ValueOf(const std::string& key,
	const std::string& name) const
{
	// A name's index is its value: the second name of a key gives 1. An add-on that has the key
	// but not the name is passed over for the next.
	for (const SettingKey* entry : Find(key)) {
		for (size_t i = 0; i < entry->names.size(); i++) {
			if (entry->names[i] == name)
				return int32(i);
		}
	}
	return std::nullopt;
}

std::string SettingsVocabulary::HelpText() const
{
	std::string text;
	// A start value no stem is expected to equal, so that the first entry gets a heading even when
	// its stem is empty.
	std::string addOn = "\x01";
	for (const SettingKey& entry : fKeys) {
		if (entry.addOn != addOn) {
			addOn = entry.addOn;
			text += "Settings of " + addOn + " (--set KEY=VALUE):\n";
		}
		std::string values;
		// The order of the tests matters: names come before the type, and the byte unit before the
		// range, so a byte key with a range shows BYTES.
		if (!entry.names.empty()) {
			for (size_t i = 0; i < entry.names.size(); i++)
				values += (i > 0 ? "|" : "") + entry.names[i];
			values += "|INT";
		} else if (entry.type == B_BOOL_TYPE) {
			values = "BOOL";
		} else if (entry.type == B_RGB_COLOR_TYPE) {
			values = "R,G,B[,A]";
		} else if (entry.unit == B_TRANSLATOR_EXT_UNIT_BYTES) {
			values = "BYTES";
		} else if (entry.range) {
			values
				= std::to_string(entry.range->first) + ".." + std::to_string(entry.range->second);
		} else {
			values = "INT";
		}
		text += "  " + entry.key + "=" + values;
		// A key "level" with range 0 to 9, default 6 and saved value 8 reads "level=0..9  (default
		// 6; level 8, saved by the panel)". The saved value appears only beside a default.
		if (!entry.defaultText.empty()) {
			text += "  (default " + entry.defaultText;
			// The add-on's saved settings, which only its panel writes.
			if (!entry.currentText.empty())
				text += "; " + entry.key + " " + entry.currentText + ", saved by the panel";
			text += ")";
		}
		text += "\n";
		if (!entry.help.empty())
			text += "      " + entry.help + "\n";
	}
	return text;
}
