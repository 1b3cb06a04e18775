// transkit settings-doc --bash|--man [--addon A]...: the settings lines of
// the bash completion or of the manual page (SettingsDoc.h), for
// tools/update-settings-doc.sh and the test that keeps both files in step
// with the add-ons. Not listed in transkit --help: it serves the build, not
// a user.
#include <cstdio>

#include "Commands.h"
#include "OptionParser.h"
#include "RosterOptions.h"
#include "SettingsDoc.h"

namespace {

const std::vector<OptionDefinition> kOptions = {
	ADDON_OPTION,
	{.name = "bash"},
	{.name = "man"},
	{.name = "help", .shortName = 'h'},
};

const std::string kUsage = "usage: transkit settings-doc --bash|--man [--addon A]...\n"
						   "The settings lines of the bash completion (--bash) or of the manual\n"
						   "page (--man), from what the add-ons describe.\n"
						   "\n"
	+ OptionParser(kOptions).Help();

}  // namespace

int RunSettingsDoc(const Arguments& arguments)
{
	std::vector<ParsedOption> parsed;
	std::vector<std::string> operands;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &operands, &problem))
		return Usage(kUsage, problem);
	if (!operands.empty())
		return Usage(kUsage, "unexpected argument '" + operands.front() + "'");
	std::vector<std::string> addOnSpecs;
	std::string form;
	for (const ParsedOption& option : parsed) {
		if (option.name == "help") {
			fputs(kUsage.c_str(), stdout);
			return 0;
		}
		if (option.name == "addon")
			addOnSpecs.push_back(option.value);
		else
			form = option.name;
	}
	if (form.empty())
		return Usage(kUsage, "--bash or --man is needed");

	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(addOnSpecs, &roster, &error))
		return Fail(error);
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster);
	const std::string lines
		= form == "bash" ? CompletionSettingsLines(vocabulary) : ManualSettingsLines(vocabulary);
	fputs(lines.c_str(), stdout);
	return 0;
}
