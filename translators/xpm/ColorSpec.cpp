#include "ColorSpec.h"

#include <cstring>
#include <strings.h>

#include "NamedColors.h"

namespace {

// Blank, tab, newline, vertical tab, form feed and carriage return; not the
// locale's idea of space.
bool IsSpace(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

uint8 HexByte(const char* digits)
{
	return uint8(HexDigit(digits[0]) * 16 + HexDigit(digits[1]));
}

bool StartsWithNoCase(const char* text, size_t length, const char* word)
{
	size_t wordLength = strlen(word);
	return length >= wordLength && strncasecmp(text, word, wordLength) == 0;
}

}  // namespace

status_t ParseColorLine(const char* text, size_t length, size_t cpp, rgb_color* color)
{
	// A line too short to hold its own code is refused rather than padded:
	// the code would be made up, and no pixel could match it sensibly.
	if (length < cpp)
		return B_ILLEGAL_DATA;

	size_t position = cpp;
	while (position < length && IsSpace(text[position]))
		position++;
	if (position == length)
		return B_ILLEGAL_DATA;
	char key = text[position++];
	if (key != 'c' && key != 'g' && key != 'm' && key != 's')
		return B_ILLEGAL_DATA;
	while (position < length && IsSpace(text[position]))
		position++;

	const char* value = text + position;
	size_t valueLength = length - position;

	if (valueLength > 0 && value[0] == '#') {
		size_t digits = 0;
		while (digits + 1 < valueLength && HexDigit(value[digits + 1]) >= 0)
			digits++;
		const char* hex = value + 1;
		if (digits == 6)
			*color = rgb_color{HexByte(hex), HexByte(hex + 2), HexByte(hex + 4), 255};
		else if (digits == 12)
			*color = rgb_color{HexByte(hex), HexByte(hex + 4), HexByte(hex + 8), 255};
		else
			return B_ILLEGAL_DATA;
		return B_OK;
	}

	if (StartsWithNoCase(value, valueLength, "none")
		|| StartsWithNoCase(value, valueLength, "transparent")) {
		*color = rgb_color{255, 255, 255, 0};
		return B_OK;
	}

	// The name runs to the end of the line or a tab, or stops before a
	// one-character word followed by a blank, which is taken for the next key
	// ("red m white" names "red").
	size_t end = 0;
	while (end < valueLength && value[end] != '\t') {
		if (value[end] == ' ' && end >= 2 && IsSpace(value[end - 2])) {
			end -= 2;
			break;
		}
		end++;
	}
	while (end > 0 && IsSpace(value[end - 1]))
		end--;

	const NamedColor* named = FindNamedColor(value, end);
	*color = named != nullptr ? named->color : rgb_color{0, 0, 0, 255};
	return B_OK;
}
