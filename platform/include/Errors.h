// Status codes. 0 is success; every error is negative.
#ifndef _ERRORS_H
#define _ERRORS_H

#include <cstdint>

#include "StatusTable.h"

// The codes of StatusTable.h's rows: B_NO_MEMORY is 0x80000000,
// B_ENTRY_NOT_FOUND 0x80006003, B_ILLEGAL_DATA 0x80004801, ...
enum {
#define B_STATUS_CODE(name, value, words) name = value,
	B_STATUS_TABLE(B_STATUS_CODE)
#undef B_STATUS_CODE
};

// Maps a POSIX errno value to the platform's status code.
int32 StatusFromErrno(int error);

#endif
