/*
 * Turns an add-on's answer about its settings into one warning line on standard error.
 */
#include "UnsavedSettings.h"

#include <cstdio>

#include "RosterOptions.h"
#include "TranslatorExtensions.h"

bool WarnOfUnsavedSettings(const BTranslatorRoster& roster, translator_id id)
{
	BMessage question;
	question.AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
	const char* problem = nullptr;
	// The reply comes back in the same message; a failed call or empty problem prints nothing.
	if (roster.GetConfigurationMessage(id, &question) != B_OK
		|| question.FindString(B_TRANSLATOR_EXT_PROBLEM, &problem) != B_OK || problem == nullptr
		|| problem[0] == '\0')
		return false;
	fprintf(stderr, "transkit: warning: %s: %s; they are kept for this run only\n",
		TranslatorStem(roster, id).c_str(), problem);
	return true;
}
