/*
 * Looks a status up in a table for its name and its plain words, which StatusMessage joins; a code
 * without a row still gets text, though StatusName gives null for it.
 */
#include "StatusName.h"

#include <cstdio>
#include <cstring>

#include "StatusTable.h"

const char* StatusName(status_t status)
{
	const status_text* row = FindStatusText(status);
	return row != nullptr ? row->name : nullptr;
}

std::string DescribeStatus(status_t status)
{
	char text[64];
	const char* name = StatusName(status);
	if (name != nullptr)
		snprintf(text, sizeof(text), "%s (0x%08X)", name, unsigned(status));
	else
		snprintf(text, sizeof(text), "error %d (0x%08X)", int(status), unsigned(status));
	return text;
}

std::string StatusWords(status_t status, const std::string& typeName)
{
	const status_text* row = FindStatusText(status);
	if (row == nullptr)
		return "failed";
	std::string words = row->words;
	// With "GIF", "the %s data" becomes "the GIF data"; with no name three characters go, the
	// blank after the placeholder included, so no double blank is left.
	if (size_t at = words.find("%s"); at != std::string::npos) {
		// "the data is damaged" when the kind is not known.
		if (typeName.empty())
			words.erase(at, 3);
		else
			words.replace(at, 2, typeName);
	}
	return words;
}

std::string StatusMessage(status_t status, const std::string& typeName)
{
	return StatusWords(status, typeName) + ": " + DescribeStatus(status);
}
