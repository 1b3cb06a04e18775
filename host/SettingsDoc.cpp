#include "SettingsDoc.h"

#include <set>

#include "TranslatorExtensions.h"
#include "TypeConstants.h"

namespace {

// Text as troff shows it: a backslash and a hyphen-minus escaped, and a
// control character at the start of a line kept from being one.
std::string Roff(const std::string& text)
{
	std::string escaped;
	for (char c : text) {
		if (c == '\\')
			escaped += "\\e";
		else if (c == '-')
			escaped += "\\-";
		else
			escaped += c;
	}
	if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\''))
		escaped.insert(0, "\\&");
	return escaped;
}

// The entry's tag: the key in bold, what follows the "=" as --set takes it.
std::string ManualTag(const SettingKey& entry)
{
	const std::string key = Roff(entry.key) + "=";
	if (!entry.names.empty()) {
		std::string tag = ".BR " + key;
		for (size_t i = 0; i < entry.names.size(); i++)
			tag += (i > 0 ? " | " : " ") + Roff(entry.names[i]);
		return tag + " |\\fIINT\\fR";
	}
	if (entry.type == B_BOOL_TYPE)
		return ".BI " + key + " BOOL";
	if (entry.type == B_RGB_COLOR_TYPE)
		return ".BI " + key + " R,G,B\\fR[\\fI,A\\fR]";
	if (entry.unit == B_TRANSLATOR_EXT_UNIT_BYTES)
		return ".BI " + key + " BYTES";
	return ".BI " + key + " INT";
}

}  // namespace

std::string CompletionSettingsLines(const SettingsVocabulary& vocabulary)
{
	std::set<std::string> seen;
	std::string words;
	for (const SettingKey& entry : vocabulary.Keys()) {
		if (!seen.insert(entry.key).second)
			continue;
		words += (words.empty() ? "" : " ") + entry.key + "=";
	}
	return "\t\t\tlocal settings=\"" + words + "\"\n";
}

std::string ManualSettingsLines(const SettingsVocabulary& vocabulary)
{
	std::string text;
	std::string addOn = "\x01";
	for (const SettingKey& entry : vocabulary.Keys()) {
		if (entry.addOn != addOn) {
			addOn = entry.addOn;
			text += ".SS " + Roff(addOn) + "\n";
		}
		text += ".TP\n" + ManualTag(entry) + "\n";
		// The help, then on a line of its own (joined to it when set) the
		// range of a number and the default.
		std::string notes;
		if (entry.unit == B_TRANSLATOR_EXT_UNIT_BYTES && entry.range)
			notes = "a size in bytes, K, M or G for x1024, up to "
				+ std::to_string(entry.range->second);
		else if (entry.names.empty() && entry.range)
			notes
				= std::to_string(entry.range->first) + " to " + std::to_string(entry.range->second);
		if (!entry.defaultText.empty())
			notes += (notes.empty() ? "default " : ", default ") + entry.defaultText;
		if (!entry.help.empty())
			text += Roff(entry.help) + (notes.empty() ? "\n" : ";\n");
		if (!notes.empty())
			text += Roff(notes) + ".\n";
	}
	return text;
}
