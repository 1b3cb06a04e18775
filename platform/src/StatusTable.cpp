#include "StatusTable.h"

#include "SupportDefs.h"

namespace {

const status_text kStatusTexts[] = {
#define B_STATUS_ROW(name, value, words) {name, #name, words},
	B_STATUS_TABLE(B_STATUS_ROW)
#undef B_STATUS_ROW
};

}  // namespace

const status_text* FindStatusText(int32_t code)
{
	for (const status_text& row : kStatusTexts) {
		if (row.code == code)
			return &row;
	}
	return nullptr;
}
