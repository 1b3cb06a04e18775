/*
 * Turns one --set argument into one typed field of a settings message. The text is split at its
 * first '='; a colon in the key part selects the raw typed form, while a plain key is looked up in
 * the vocabulary, whose entries decide the type, the value names and the range. The value parsers
 * return nullopt for text they cannot read, and their callers turn that into a false result with
 * the reason in *error. The syntax check runs the same split and typed parsing against a throwaway
 * message.
 */
#include "ExtensionArgs.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "LowerCase.h"
#include "NearestName.h"
#include "NumberText.h"
#include "TranslatorExtensions.h"
#include "TypeConstants.h"

namespace {

std::optional<bool> ParseBool(const std::string& text)
{
	std::string value = LowerCase(text);
	if (value == "true" || value == "1" || value == "on" || value == "yes")
		return true;
	if (value == "false" || value == "0" || value == "off" || value == "no")
		return false;
	return std::nullopt;
}

// A setting's number, read as every number of the command line is.
std::optional<int32> ParseInt32(const std::string& text)
{
	int64 value = 0;
	if (!ReadNumber(text, {NumberKind::kInteger, INT32_MIN, INT32_MAX}, &value))
		return std::nullopt;
	// The narrowing relies on ReadNumber refusing values outside the int32 limits passed to it.
	return int32(value);
}

std::optional<std::vector<uint8>> ParseHex(const std::string& text)
{
	std::string digits;
	for (char c : text) {
		// Separators are dropped wherever they stand, not just between bytes: "1:2" is the single
		// byte 0x12, and "ff 80,00" is three bytes.
		if (c == ' ' || c == ':' || c == ',')
			continue;
		if (!isxdigit(uint8(c)))
			return std::nullopt;
		digits += c;
	}
	// Digits are paired from the left, so an odd count such as "fff" has no complete last byte and
	// is refused. Empty text passes and gives zero bytes.
	if (digits.size() % 2 != 0)
		return std::nullopt;
	std::vector<uint8> bytes;
	for (size_t i = 0; i < digits.size(); i += 2)
		bytes.push_back(uint8(strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
	return bytes;
}

std::optional<std::vector<uint8>> ParseColor(const std::string& text)
{
	std::vector<uint8> bytes;
	size_t start = 0;
	for (;;) {
		size_t comma = text.find(',', start);
		// For the last part, npos serves as the length and takes the rest of the text.
		std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
		std::optional<int32> value = ParseInt32(part);
		if (!value || *value < 0 || *value > 255)
			return std::nullopt;
		bytes.push_back(uint8(*value));
		if (comma == std::string::npos)
			break;
		start = comma + 1;
	}
	// The loop accepts any number of parts, and the count is settled here: "255,128,0" becomes
	// 255, 128, 0, 0, while two or five parts are refused. A successful result therefore has
	// exactly four bytes.
	if (bytes.size() == 3)
		bytes.push_back(0);
	if (bytes.size() != 4)
		return std::nullopt;
	return bytes;
}

// A size in bytes, as every size of the command line is read (K, M, G).
std::optional<int32> ParseByteCount(const std::string& text)
{
	int64 value = 0;
	if (!ReadNumber(text, {NumberKind::kSize, 0, INT32_MAX}, &value))
		return std::nullopt;
	return int32(value);
}

// Reads an int32 value: a name of the key (any case) or a number, with the
// suffixes of the key's unit.
std::optional<int32> ParseNumber(const std::string& text, const std::vector<std::string>& names,
	const std::string& unit = "")
{
	// A byte size is read before the names are looked at, so value names of such a key are not
	// matched.
	if (unit == B_TRANSLATOR_EXT_UNIT_BYTES)
		return ParseByteCount(text);
	std::string value = LowerCase(text);
	// A name stands for its position in the list: with "websafe, greyscale, optimized, system",
	// "Optimized" gives 2. Reordering the names changes the stored numbers.
	for (size_t i = 0; i < names.size(); i++) {
		if (value == LowerCase(names[i]))
			return int32(i);
	}
	return ParseInt32(text);
}

// "websafe, greyscale, optimized, system (or 0 to 3)", or "0 to 256".
std::string Expected(const SettingKey& entry)
{
	if (entry.unit == B_TRANSLATOR_EXT_UNIT_BYTES)
		return "a size in bytes (digits, optionally K, M or G for x1024; at most 2147483647)";
	std::string text;
	for (size_t i = 0; i < entry.names.size(); i++)
		text += (i > 0 ? ", " : "") + entry.names[i];
	if (std::optional<std::pair<int32, int32>> bounds = entry.Bounds()) {
		std::string span = std::to_string(bounds->first) + " to " + std::to_string(bounds->second);
		text += text.empty() ? span : " (or " + span + ")";
	}
	return text.empty() ? "a 32-bit integer" : text;
}

// The result of adding a value: a key given before with another type takes
// no value of this one, which is a usage error like any other.
bool Added(status_t status, const std::string& key, std::string* error)
{
	if (status == B_OK)
		return true;
	*error = "--set " + key + ": given before as a value of another type";
	return false;
}

bool AddTyped(BMessage* message, const std::string& type, const std::string& name,
	const std::string& value, std::string* error)
{
	auto fail = [&](const char* expected) {
		*error = "--set " + type + ":" + name + ": '" + value + "' is not " + expected;
		return false;
	};
	// Reached by input such as "int32:=5", where nothing follows the colon. It comes before the
	// type checks, so an unknown type with an empty name gets this message too.
	if (name.empty())
		return fail("a value for an empty key");
	if (type == "int32") {
		std::optional<int32> number = ParseInt32(value);
		if (!number)
			return fail("a 32-bit integer");
		return Added(message->AddInt32(name.c_str(), *number), name, error);
	}
	if (type == "bool") {
		std::optional<bool> flag = ParseBool(value);
		if (!flag)
			return fail("a boolean");
		return Added(message->AddBool(name.c_str(), *flag), name, error);
	}
	if (type == "data") {
		std::optional<std::vector<uint8>> bytes = ParseHex(value);
		if (!bytes)
			return fail("hexadecimal bytes");
		return Added(
			message->AddData(name.c_str(), B_RGB_COLOR_TYPE, bytes->data(), ssize_t(bytes->size())),
			name, error);
	}
	*error = "--set: unknown type '" + type + "' (int32, bool or data)";
	return false;
}

bool SplitSetting(const std::string& setting, std::string* key, std::string* value,
	std::string* error)
{
	// Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". An empty value is let
	// through here and left to the value parsers, but an empty key is refused.
	size_t equals = setting.find('=');
	if (equals == std::string::npos || equals == 0) {
		*error = "--set needs KEY=VALUE, not '" + setting + "'";
		return false;
	}
	*key = setting.substr(0, equals);
	*value = setting.substr(equals + 1);
	return true;
}

}  // namespace

bool CheckExtensionSyntax(const std::string& setting, std::string* error)
{
	std::string key;
	std::string value;
	if (!SplitSetting(setting, &key, &value, error))
		return false;
	// Only the key part is searched, so a colon inside the value, as in data:KEY=ff:00, does not
	// matter. A plain key passes unchecked, since judging it takes the vocabulary.
	if (size_t colon = key.find(':'); colon != std::string::npos) {
		BMessage scratch;
		return AddTyped(&scratch, key.substr(0, colon), key.substr(colon + 1), value, error);
	}
	return true;
}

bool AddExtensionSetting(BMessage* message, const std::string& setting,
	const SettingsVocabulary& vocabulary, std::string* error)
{
	std::string key;
	std::string value;
	if (!SplitSetting(setting, &key, &value, error))
		return false;
	if (size_t colon = key.find(':'); colon != std::string::npos)
		return AddTyped(message, key.substr(0, colon), key.substr(colon + 1), value, error);

	std::vector<const SettingKey*> entries = vocabulary.Find(key);
	if (entries.empty()) {
		std::vector<std::string> known;
		for (const SettingKey& entry : vocabulary.Keys())
			known.push_back(entry.key);
		std::string hint = DidYouMean(key, known);
		*error = "--set: no loaded add-on has a setting '" + key + "'"
			+ (hint.empty() ? " (use int32:KEY=, bool:KEY= or data:KEY= for other keys)" : hint);
		return false;
	}
	// Several entries can share one key. The first decides the type used for parsing and the
	// wording of the errors.
	const SettingKey& first = *entries.front();
	auto fail = [&](const std::string& expected) {
		*error = "--set " + key + ": '" + value + "' is not " + expected;
		return false;
	};
	switch (first.type) {
		case B_BOOL_TYPE: {
			std::optional<bool> flag = ParseBool(value);
			if (!flag)
				return fail("a boolean (true, false, 1, 0, on, off)");
			return Added(message->AddBool(key.c_str(), *flag), key, error);
		}
		case B_RGB_COLOR_TYPE: {
			std::optional<std::vector<uint8>> bytes = ParseColor(value);
			if (!bytes)
				return fail("a colour R,G,B[,A] of values 0 to 255");
			return Added(message->AddData(key.c_str(), B_RGB_COLOR_TYPE, bytes->data(), 4), key,
				error);
		}
		case B_INT32_TYPE: {
			// The first entry that can read the value settles the number, and later entries only
			// check its range. If one lists "none, fast" and the next "fast, none", "fast" is
			// stored as 1.
			std::optional<int32> number;
			for (const SettingKey* entry : entries) {
				if (!number)
					number = ParseNumber(value, entry->names, entry->unit);
			}
			if (!number)
				return fail(Expected(first));
			// The value must mean something to every add-on that reads the
			// key.
			for (const SettingKey* entry : entries) {
				std::optional<std::pair<int32, int32>> bounds = entry->Bounds();
				// An entry without bounds accepts any int32. Nothing is added to the message until
				// each entry has passed.
				if (bounds && (*number < bounds->first || *number > bounds->second)) {
					*error = "--set " + key + ": " + value + " is out of range for " + entry->addOn
						+ " (" + Expected(*entry) + ")";
					return false;
				}
			}
			return Added(message->AddInt32(key.c_str(), *number), key, error);
		}
		default:
			*error = "--set " + key
				+ ": this setting cannot be given by name; use a typed "
				  "form (int32:KEY=, bool:KEY=, data:KEY=)";
			return false;
	}
}
