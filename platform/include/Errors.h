// Status codes. 0 is success; every error is negative.
#ifndef _ERRORS_H
#define _ERRORS_H

#include <climits>

#define B_GENERAL_ERROR_BASE     INT_MIN
#define B_STORAGE_ERROR_BASE     (B_GENERAL_ERROR_BASE + 0x6000)
#define B_TRANSLATION_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4800)

enum {
	B_OK = 0,
	B_ERROR = -1,

	B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0,   // 0x80000000
	B_IO_ERROR,                               // 0x80000001
	B_PERMISSION_DENIED,                      // 0x80000002
	B_BAD_INDEX,                              // 0x80000003
	B_BAD_TYPE,                               // 0x80000004
	B_BAD_VALUE,                              // 0x80000005
	B_MISMATCHED_VALUES,                      // 0x80000006
	B_NAME_NOT_FOUND,                         // 0x80000007
	B_NAME_IN_USE,                            // 0x80000008
	B_TIMED_OUT,                              // 0x80000009
	B_INTERRUPTED,                            // 0x8000000A
	B_WOULD_BLOCK,                            // 0x8000000B
	B_CANCELED,                               // 0x8000000C
	B_NO_INIT,                                // 0x8000000D
	B_BUSY,                                   // 0x8000000E
	B_NOT_ALLOWED,                            // 0x8000000F

	B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0,  // 0x80006000
	B_FILE_NOT_FOUND,                         // 0x80006001
	B_FILE_EXISTS,                            // 0x80006002
	B_ENTRY_NOT_FOUND,                        // 0x80006003
	B_NAME_TOO_LONG,                          // 0x80006004
	B_NOT_A_DIRECTORY,                        // 0x80006005
	B_DIRECTORY_NOT_EMPTY,                    // 0x80006006
	B_DEVICE_FULL,                            // 0x80006007
	B_READ_ONLY_DEVICE,                       // 0x80006008
	B_IS_A_DIRECTORY,                         // 0x80006009

	B_NO_TRANSLATOR = B_TRANSLATION_ERROR_BASE + 0,  // 0x80004800
	B_ILLEGAL_DATA,                                  // 0x80004801
};

// Maps a POSIX errno value to the platform's status code.
int32 StatusFromErrno(int error);

#endif
