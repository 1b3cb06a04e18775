#include <cstdio>

#include "Commands.h"
#include "RosterOptions.h"
#include "SettingsVocabulary.h"

int PrintHelp(const char* usage, const std::vector<std::string>& addOnSpecs)
{
	fputs(usage, stdout);
	// The settings come from the add-ons themselves; without add-ons the
	// help is the usage alone.
	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(addOnSpecs, &roster, &error))
		return 0;
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster);
	fputs(vocabulary.HelpText().c_str(), stdout);
	return 0;
}

int PrintHelp(const std::string& usage, const std::vector<std::string>& addOnSpecs)
{
	return PrintHelp(usage.c_str(), addOnSpecs);
}
