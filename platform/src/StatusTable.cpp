/*
 * Expands the rows of B_STATUS_TABLE twice: into an array of code, name and words that
 * FindStatusText searches, and into a list of bare values that is checked for duplicates while
 * compiling.
 */
#include "StatusTable.h"

#include "SupportDefs.h"

namespace {

const status_text kStatusTexts[] = {
#define B_STATUS_ROW(name, value, words) {name, #name, words},
	B_STATUS_TABLE(B_STATUS_ROW)
#undef B_STATUS_ROW
};

// A row given a value another row has would make one of them unnamed.
constexpr bool CodesAreDistinct()
{
	constexpr int32_t kCodes[] = {
#define B_STATUS_VALUE(name, value, words) value,
		B_STATUS_TABLE(B_STATUS_VALUE)
#undef B_STATUS_VALUE
	};
	for (size_t i = 0; i < sizeof(kCodes) / sizeof(kCodes[0]); i++) {
		for (size_t j = i + 1; j < sizeof(kCodes) / sizeof(kCodes[0]); j++) {
			if (kCodes[i] == kCodes[j])
				return false;
		}
	}
	return true;
}
static_assert(CodesAreDistinct(), "two rows of StatusTable.h share a value");

}  // namespace

// Returns a pointer into the static table, not to be freed, or null for a code without a row.
const status_text* FindStatusText(int32_t code)
{
	for (const status_text& row : kStatusTexts) {
		if (row.code == code)
			return &row;
	}
	return nullptr;
}
