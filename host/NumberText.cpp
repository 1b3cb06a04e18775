/*
 * Turns text into a 64-bit number under a form's kind and range, and words the refusal when it
 * does not fit. Reading goes from left to right: sign, 0x, digits, then a rest that must be a
 * suffix the kind takes. The value grows as an unsigned magnitude, checked before each step that
 * could overflow; sign and range come last.
 */
#include "NumberText.h"

#include <cctype>

namespace {

int DigitValue(char c, bool hexadecimal)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (!hexadecimal)
		return -1;
	c = char(tolower(static_cast<unsigned char>(c)));
	return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The power of 1024 a suffix stands for (0 for none), or -1 for a suffix
// the kind does not take.
int SuffixShift(const std::string& suffix, NumberKind kind)
{
	if (suffix.empty())
		return 0;
	if (kind != NumberKind::kSize && kind != NumberKind::kByteSize)
		return -1;
	static const char kLetters[] = "KMGT";
	// Three letters leave out T: "1T" is refused as a kSize but is a shift of 40 as a kByteSize.
	const size_t letters = kind == NumberKind::kSize ? 3 : 4;
	const char first = char(toupper(static_cast<unsigned char>(suffix[0])));
	std::string rest = suffix.substr(1);
	for (size_t i = 0; i < letters; i++) {
		if (first != kLetters[i])
			continue;
		if (rest.empty())
			return int(10 * (i + 1));
		// A byte size may say its unit: 5MB, 5MiB.
		if (kind == NumberKind::kByteSize
			&& (rest == "B" || rest == "b" || rest == "iB" || rest == "ib"))
			return int(10 * (i + 1));
		return -1;
	}
	if (kind == NumberKind::kByteSize && (suffix == "B" || suffix == "b"))
		return 0;
	return -1;
}

}  // namespace

bool ReadNumber(const std::string& text, const NumberForm& form, int64* value)
{
	size_t at = 0;
	bool negative = false;
	// A sign is read for every kind; a negative count is refused only by the form's low.
	if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
		negative = text[at] == '-';
		at++;
	}
	// Leading zeros are decimal: "010" is ten, never eight.
	bool hexadecimal = form.kind == NumberKind::kInteger && text.size() > at + 2 && text[at] == '0'
		&& (text[at + 1] == 'x' || text[at + 1] == 'X');
	// A bare "0x" is not taken as a prefix: it reads as the digit 0 with the suffix "x", which is
	// refused.
	if (hexadecimal)
		at += 2;
	const uint64 base = hexadecimal ? 16 : 10;
	// The magnitude, kept within what an int64 of either sign holds.
	const uint64 most = uint64(INT64_MAX) + (negative ? 1 : 0);
	uint64 magnitude = 0;
	size_t digits = 0;
	for (; at < text.size(); at++, digits++) {
		int digit = DigitValue(text[at], hexadecimal);
		if (digit < 0)
			break;
		// Tested before multiplying, which could wrap. After 922337203685477580 a digit 7 still
		// fits, while 8 fits only behind a minus sign.
		if (magnitude > (most - uint64(digit)) / base)
			return false;
		magnitude = magnitude * base + uint64(digit);
	}
	if (digits == 0)
		return false;
	int shift
		= hexadecimal ? (at == text.size() ? 0 : -1) : SuffixShift(text.substr(at), form.kind);
	// Shifting the limit down instead of the magnitude up cannot overflow: 8388607T passes,
	// 8388608T does not.
	if (shift < 0 || magnitude > (most >> shift))
		return false;
	magnitude <<= shift;
	// Negated while unsigned, since the magnitude of INT64_MIN has no positive int64.
	const int64 number = negative ? int64(0 - magnitude) : int64(magnitude);
	if (number < form.low || number > form.high)
		return false;
	*value = number;
	return true;
}

std::string NumberWords(const NumberForm& form)
{
	std::string noun;
	std::string shape;
	int64 lowest = 0;
	switch (form.kind) {
		case NumberKind::kCount:
			noun = "a count";
			shape = "digits";
			break;
		case NumberKind::kInteger:
			noun = "an integer";
			shape = "digits with an optional sign, or 0x and hexadecimal digits";
			lowest = INT64_MIN;
			break;
		case NumberKind::kSize:
			noun = "a count";
			shape = "digits, optionally K, M or G";
			break;
		case NumberKind::kByteSize:
			noun = "a size";
			shape = "digits, optionally K, M, G or T, and B or iB";
			break;
	}
	std::string range;
	// With no upper limit, low is told only if it differs from the kind's own floor: a count from
	// 0 shows no range, one from 1 shows "at least 1".
	if (form.high != INT64_MAX)
		range = std::to_string(form.low) + " to " + std::to_string(form.high);
	else if (form.low != lowest)
		range = "at least " + std::to_string(form.low);
	std::string words = noun + " (" + shape;
	if (!range.empty())
		words += "; " + range;
	if (form.note != nullptr)
		words += std::string("; ") + form.note;
	return words + ")";
}

std::string NotANumber(const std::string& what, const std::string& text, const NumberForm& form)
{
	return what + ": '" + text + "' is not " + NumberWords(form);
}
