#include "StatusName.h"

#include <cstdio>

const char* StatusName(status_t status)
{
	switch (status) {
#define NAME(code) case code: return #code
		NAME(B_OK);
		NAME(B_ERROR);
		NAME(B_NO_MEMORY);
		NAME(B_IO_ERROR);
		NAME(B_PERMISSION_DENIED);
		NAME(B_BAD_INDEX);
		NAME(B_BAD_TYPE);
		NAME(B_BAD_VALUE);
		NAME(B_MISMATCHED_VALUES);
		NAME(B_NAME_NOT_FOUND);
		NAME(B_NAME_IN_USE);
		NAME(B_TIMED_OUT);
		NAME(B_INTERRUPTED);
		NAME(B_WOULD_BLOCK);
		NAME(B_CANCELED);
		NAME(B_NO_INIT);
		NAME(B_BUSY);
		NAME(B_NOT_ALLOWED);
		NAME(B_FILE_ERROR);
		NAME(B_FILE_NOT_FOUND);
		NAME(B_FILE_EXISTS);
		NAME(B_ENTRY_NOT_FOUND);
		NAME(B_NAME_TOO_LONG);
		NAME(B_NOT_A_DIRECTORY);
		NAME(B_DIRECTORY_NOT_EMPTY);
		NAME(B_DEVICE_FULL);
		NAME(B_READ_ONLY_DEVICE);
		NAME(B_IS_A_DIRECTORY);
		NAME(B_NO_TRANSLATOR);
		NAME(B_ILLEGAL_DATA);
#undef NAME
		default:
			return nullptr;
	}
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
