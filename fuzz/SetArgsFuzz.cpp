// The host's --set arguments, read against the GIF add-on's own settings
// vocabulary: each line of the input is one argument (an argument cannot
// hold a NUL byte, so one ends it too). An accepted argument adds exactly one
// item to the settings message, a refused one adds nothing and says why, and
// the early syntax check refuses nothing that is accepted later.
#include <string>

#include "ExtensionArgs.h"
#include "FuzzCheck.h"
#include "SettingsVocabulary.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

namespace {

int32 CountItems(const BMessage& message)
{
	int32 items = 0;
	for (int32 i = 0; i < message.CountNames(); i++) {
		type_code type;
		int32 count = 0;
		if (message.GetInfo(message.NameAt(i), &type, &count) == B_OK)
			items += count;
	}
	return items;
}

const SettingsVocabulary& GifVocabulary()
{
	static const SettingsVocabulary vocabulary = [] {
		BMessage description;
		description.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
		GetConfigMessage(&description);
		SettingsVocabulary learnt;
		learnt.Add("Wicket", description);
		return learnt;
	}();
	return vocabulary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	const SettingsVocabulary& vocabulary = GifVocabulary();
	std::string text(reinterpret_cast<const char*>(data), size);
	BMessage message;
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find_first_of(std::string("\n\0", 2), start);
		if (end == std::string::npos)
			end = text.size();
		std::string setting = text.substr(start, end - start);
		start = end + 1;

		int32 before = CountItems(message);
		std::string syntaxError;
		std::string error;
		bool syntax = false;
		bool added = false;
		try {
			syntax = CheckExtensionSyntax(setting, &syntaxError);
			added = AddExtensionSetting(&message, setting, vocabulary, &error);
		} catch (...) {
			FuzzCheck(false, "--set parsing threw");
			return 0;
		}
		FuzzCheck(syntax || !syntaxError.empty(), "a --set refused early gave no reason");
		FuzzCheck(syntax || !added, "a --set refused early was accepted later");
		if (added) {
			FuzzCheck(CountItems(message) == before + 1,
				"an accepted --set added other than one item");
		} else {
			FuzzCheck(!error.empty() && CountItems(message) == before,
				"a refused --set changed the message or gave no reason");
		}
	}
	return 0;
}
