// The one way transkit reads a number from the command line or the
// environment: an optional sign, decimal digits (or 0x and hexadecimal
// digits where the form takes any integer), and, where the form allows, a
// suffix that multiplies by 1024: K, M, G (and T, with B or iB after it,
// for a byte size). Junk, overflow and a value out of the form's range are
// refused alike, and told in the same words for every option and variable.
#ifndef NUMBER_TEXT_H
#define NUMBER_TEXT_H

#include <cstdint>
#include <string>

#include "SupportDefs.h"

enum class NumberKind {
	kCount,  // digits
	kInteger,  // digits or 0x and hexadecimal digits, any sign
	kSize,  // digits, optionally K, M or G (x1024)
	kByteSize,  // digits, optionally K, M, G or T (x1024) and B or iB, or B alone
};

struct NumberForm {
	NumberKind kind = NumberKind::kCount;
	int64 low = 0;
	int64 high = INT64_MAX;
	// Said after the range in the words, as "0 for no limit".
	const char* note = nullptr;
};

// Reads the whole of text as a number of form within its range. False for
// anything else (value untouched).
bool ReadNumber(const std::string& text, const NumberForm& form, int64* value);

// What form takes, for a message: "a count (digits; 1 to 4096)".
std::string NumberWords(const NumberForm& form);

// The message for text refused as form by what ("--jobs", a variable):
// "--jobs: '0' is not a count (digits; 1 to 4096)".
std::string NotANumber(const std::string& what, const std::string& text, const NumberForm& form);

#endif
