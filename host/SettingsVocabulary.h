// The settings each add-on understands, as it describes them when asked
// through GetConfigMessage (B_TRANSLATOR_EXT_DESCRIBE): the keys, their
// types, the names of enumerated values, the meaningful range, the default
// and a line of help. The host knows no add-on's settings of its own: the
// named forms of --set are read and checked against this.
#ifndef SETTINGS_VOCABULARY_H
#define SETTINGS_VOCABULARY_H

#include <optional>
#include <string>
#include <vector>

#include "Message.h"
#include "TranslatorRoster.h"

struct SettingKey {
	std::string addOn;  // the stem of the add-on that described it
	std::string key;
	type_code type = 0;  // B_INT32_TYPE, B_BOOL_TYPE, B_RGB_COLOR_TYPE, ...
	std::vector<std::string> names;  // value i is names[i]
	std::optional<std::pair<int32, int32>> range;
	std::string defaultText;  // the default as --set would write it
	// The value in effect, as --set would write it, where the add-on's
	// saved settings change it; empty where the default holds.
	std::string currentText;
	std::string help;
	// What an int32 key counts ("bytes": read with K, M and G), empty for
	// a plain number.
	std::string unit;

	// The meaningful values of an int32 key: its range, else 0 to the last
	// name; none for a key without either.
	std::optional<std::pair<int32, int32>> Bounds() const;
};

class SettingsVocabulary {
public:
	// Asks every add-on of the roster for its settings.
	void Learn(const BTranslatorRoster& roster);
	// Asks one add-on.
	void Learn(const BTranslatorRoster& roster, translator_id id);
	// Reads one description (the message GetConfigMessage filled).
	void Add(const std::string& addOn, const BMessage& description);

	const std::vector<SettingKey>& Keys() const { return fKeys; }
	// Every add-on's entry for key.
	std::vector<const SettingKey*> Find(const std::string& key) const;
	// The value that the first add-on naming it gives name for the
	// enumerated key; none when no add-on does.
	std::optional<int32> ValueOf(const std::string& key, const std::string& name) const;

	// The lines of a verb's --help: per add-on, each key with its values,
	// default and help.
	std::string HelpText() const;

private:
	std::vector<SettingKey> fKeys;
};

#endif
