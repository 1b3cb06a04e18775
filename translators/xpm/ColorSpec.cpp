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

// The keys in the order a colour is chosen from them.
enum ColorKey { kColorKey, kGreyKey, kGrey4Key, kMonoKey, kSymbolKey, kKeyCount };

int KeyOfWord(const char* word, size_t length)
{
	if (length == 1) {
		switch (word[0]) {
			case 'c': return kColorKey;
			case 'g': return kGreyKey;
			case 'm': return kMonoKey;
			case 's': return kSymbolKey;
		}
	}
	if (length == 2 && word[0] == 'g' && word[1] == '4')
		return kGrey4Key;
	return -1;
}

// A key's value: the text from its first word's start to its last word's end,
// or nothing (start null) when the key has no words.
struct KeyValue {
	const char* start = nullptr;
	const char* end = nullptr;
};

// The longest value looked up as a name; no name of the database comes near.
const size_t kLongestName = 63;

// The value's words joined by single blanks into name; false when they do
// not fit (no colour has so long a name).
bool JoinWords(const KeyValue& value, char (&name)[kLongestName + 1], size_t* length)
{
	size_t used = 0;
	bool fits = true;
	for (const char* c = value.start; c < value.end; c++) {
		if (IsSpace(*c) && IsSpace(c[-1]))
			continue;
		if (used == kLongestName) {
			fits = false;
			break;
		}
		name[used++] = IsSpace(*c) ? ' ' : *c;
	}
	name[used] = '\0';
	*length = used;
	return fits;
}

bool StartsWithNoCase(const char* text, size_t length, const char* word)
{
	size_t wordLength = strlen(word);
	return length >= wordLength && strncasecmp(text, word, wordLength) == 0;
}

// Each group of digits gives the high bits of its channel: one digit is the
// top four bits ("#3a7" is #30a070), three digits keep their top eight.
uint8 HexChannel(const char* digits, size_t groupLength)
{
	uint32 value = 0;
	for (size_t i = 0; i < groupLength; i++)
		value = value * 16 + uint32(HexDigit(digits[i]));
	switch (groupLength) {
		case 1: return uint8(value << 4);
		case 2: return uint8(value);
		case 3: return uint8(value >> 4);
		default: return uint8(value >> 8);
	}
}

enum class ValueKind { kColor, kUnknownName, kIllegal };

ValueKind ReadValue(const KeyValue& value, rgb_color* color, UnknownColorName* unknown)
{
	size_t valueLength = size_t(value.end - value.start);
	if (valueLength > 0 && value.start[0] == '#') {
		size_t digits = 0;
		while (digits + 1 < valueLength && HexDigit(value.start[digits + 1]) >= 0)
			digits++;
		if (digits != 3 && digits != 6 && digits != 9 && digits != 12)
			return ValueKind::kIllegal;
		const char* hex = value.start + 1;
		size_t group = digits / 3;
		*color = rgb_color{HexChannel(hex, group), HexChannel(hex + group, group),
			HexChannel(hex + 2 * group, group), 255};
		return ValueKind::kColor;
	}

	char name[kLongestName + 1];
	size_t nameLength = 0;
	bool fits = JoinWords(value, name, &nameLength);
	if (StartsWithNoCase(name, nameLength, "none")
		|| StartsWithNoCase(name, nameLength, "transparent")) {
		*color = rgb_color{255, 255, 255, 0};
		return ValueKind::kColor;
	}
	const NamedColor* named = fits ? FindNamedColor(name, nameLength) : nullptr;
	if (named != nullptr) {
		*color = named->color;
		return ValueKind::kColor;
	}
	*color = rgb_color{0, 0, 0, 255};
	if (unknown != nullptr) {
		unknown->found = true;
		size_t shown = nameLength < UnknownColorName::kMaxShownLength
			? nameLength
			: UnknownColorName::kMaxShownLength;
		memcpy(unknown->text, name, shown);
		unknown->text[shown] = '\0';
	}
	return ValueKind::kUnknownName;
}

}  // namespace

status_t ParseColorLine(const char* text, size_t length, size_t cpp, rgb_color* color,
	UnknownColorName* unknown)
{
	// A line too short to hold its own code is refused rather than padded:
	// the code would be made up, and no pixel could match it sensibly.
	if (length < cpp)
		return B_ILLEGAL_DATA;

	KeyValue values[kKeyCount];
	bool present[kKeyCount] = {};
	int current = -1;
	bool firstWord = true;
	const char* end = text + length;
	const char* position = text + cpp;
	while (true) {
		while (position < end && IsSpace(*position))
			position++;
		if (position == end)
			break;
		const char* word = position;
		while (position < end && !IsSpace(*position))
			position++;
		int key = KeyOfWord(word, size_t(position - word));
		if (firstWord && key < 0) {
			// A key written against its value ("c#ff0000", "cred") counts as
			// the key and the start of the value.
			key = KeyOfWord(word, 1);
			if (key < 0)
				return B_ILLEGAL_DATA;
			present[key] = true;
			current = key;
			values[key] = KeyValue{word + 1, position};
		} else if (key >= 0) {
			// A key given twice keeps its first value.
			current = present[key] ? -1 : key;
			present[key] = true;
		} else if (current >= 0) {
			if (values[current].start == nullptr)
				values[current].start = word;
			values[current].end = position;
		}
		firstWord = false;
	}
	if (firstWord)
		return B_ILLEGAL_DATA;

	// The colour is the first key in the order c, g, g4, m that has a value;
	// a symbolic name (s) only stands for a colour when no other key does.
	const KeyValue* chosen = nullptr;
	for (int key = kColorKey; key < kKeyCount && chosen == nullptr; key++) {
		if (values[key].start != nullptr)
			chosen = &values[key];
	}
	if (chosen == nullptr) {
		// No key has a value: as an unknown, empty name.
		*color = rgb_color{0, 0, 0, 255};
		if (unknown != nullptr) {
			unknown->found = true;
			unknown->text[0] = '\0';
		}
		return B_OK;
	}
	if (ReadValue(*chosen, color, unknown) == ValueKind::kIllegal)
		return B_ILLEGAL_DATA;
	return B_OK;
}
