// Case-insensitive matching of command-line words.
#ifndef LOWER_CASE_H
#define LOWER_CASE_H

#include <cctype>
#include <string>

// The text with ASCII letters in lower case.
inline std::string LowerCase(const std::string& text)
{
	std::string lower;
	for (char c : text)
		lower += char(tolower(static_cast<unsigned char>(c)));
	return lower;
}

#endif
