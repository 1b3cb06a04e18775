// The platform's status codes, one row each: the code's name, its value and
// what it means in plain words. Errors.h makes the codes of these rows, the
// platform's FindStatusText reads their names and words, and a host prints
// them from there, so a code is named and explained in this one place.
//
// In the words, "%s" stands for the kind of data ("GIF"); a caller that does
// not know the kind drops it with the blank after it ("the data is damaged").
#ifndef _STATUS_TABLE_H
#define _STATUS_TABLE_H

#include <climits>
#include <cstdint>

#define B_GENERAL_ERROR_BASE INT_MIN
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x6000)
#define B_TRANSLATION_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4800)

// ROW(name, value, words) for every status, in the order of their values
// within each range.
#define B_STATUS_TABLE(ROW) \
	ROW(B_OK, 0, "done") \
	ROW(B_ERROR, -1, "the %s data is not valid") \
	ROW(B_NO_MEMORY, B_GENERAL_ERROR_BASE + 0x0, "not enough memory") \
	ROW(B_IO_ERROR, B_GENERAL_ERROR_BASE + 0x1, "input/output error") \
	ROW(B_PERMISSION_DENIED, B_GENERAL_ERROR_BASE + 0x2, "permission denied") \
	ROW(B_BAD_INDEX, B_GENERAL_ERROR_BASE + 0x3, "index out of range") \
	ROW(B_BAD_TYPE, B_GENERAL_ERROR_BASE + 0x4, "a value of the wrong type") \
	ROW(B_BAD_VALUE, B_GENERAL_ERROR_BASE + 0x5, "a setting or value is out of range") \
	ROW(B_MISMATCHED_VALUES, B_GENERAL_ERROR_BASE + 0x6, "the sizes in the %s data do not agree") \
	ROW(B_NAME_NOT_FOUND, B_GENERAL_ERROR_BASE + 0x7, "name not found") \
	ROW(B_NAME_IN_USE, B_GENERAL_ERROR_BASE + 0x8, "name in use") \
	ROW(B_TIMED_OUT, B_GENERAL_ERROR_BASE + 0x9, "timed out") \
	ROW(B_INTERRUPTED, B_GENERAL_ERROR_BASE + 0xA, "interrupted") \
	ROW(B_WOULD_BLOCK, B_GENERAL_ERROR_BASE + 0xB, "the operation would block") \
	ROW(B_CANCELED, B_GENERAL_ERROR_BASE + 0xC, "cancelled") \
	ROW(B_NO_INIT, B_GENERAL_ERROR_BASE + 0xD, "not initialised") \
	ROW(B_BUSY, B_GENERAL_ERROR_BASE + 0xE, "busy") \
	ROW(B_NOT_ALLOWED, B_GENERAL_ERROR_BASE + 0xF, "the operation is not allowed") \
	/* A limit the caller set was met (a host's pixel, frame, input or \
	   output limit): the work was refused, not short of memory. */ \
	ROW(B_LIMIT_REACHED, B_GENERAL_ERROR_BASE + 0x10, "a limit was reached") \
	ROW(B_FILE_ERROR, B_STORAGE_ERROR_BASE + 0x0, "bad file descriptor (closed?)") \
	ROW(B_FILE_NOT_FOUND, B_STORAGE_ERROR_BASE + 0x1, "no such file") \
	ROW(B_FILE_EXISTS, B_STORAGE_ERROR_BASE + 0x2, "the file exists") \
	ROW(B_ENTRY_NOT_FOUND, B_STORAGE_ERROR_BASE + 0x3, "no such file or directory") \
	ROW(B_NAME_TOO_LONG, B_STORAGE_ERROR_BASE + 0x4, "file name too long") \
	ROW(B_NOT_A_DIRECTORY, B_STORAGE_ERROR_BASE + 0x5, "not a directory") \
	ROW(B_DIRECTORY_NOT_EMPTY, B_STORAGE_ERROR_BASE + 0x6, "directory not empty") \
	ROW(B_DEVICE_FULL, B_STORAGE_ERROR_BASE + 0x7, "no space left on the device") \
	ROW(B_READ_ONLY_DEVICE, B_STORAGE_ERROR_BASE + 0x8, "read-only file system") \
	ROW(B_IS_A_DIRECTORY, B_STORAGE_ERROR_BASE + 0x9, "is a directory") \
	/* Too many symbolic links on the way. */ \
	ROW(B_LINK_LIMIT, B_STORAGE_ERROR_BASE + 0xA, "too many levels of symbolic links") \
	/* The process has all the files open it may. */ \
	ROW(B_NO_MORE_FDS, B_STORAGE_ERROR_BASE + 0xB, "too many open files") \
	ROW(B_NO_TRANSLATOR, B_TRANSLATION_ERROR_BASE + 0x0, \
		"no add-on reads this data or makes the wanted type from it") \
	ROW(B_ILLEGAL_DATA, B_TRANSLATION_ERROR_BASE + 0x1, "the %s data is damaged or ends early") \
	/* A sandboxed add-on's worker process was stopped: the filter caught \
	   a forbidden call, it crashed, or it met its CPU or memory limit. */ \
	ROW(B_ADDON_STOPPED, B_TRANSLATION_ERROR_BASE + 0x2, "the add-on was stopped")

// One row as the platform hands it out.
struct status_text {
	int32_t code;
	const char* name;  // "B_ILLEGAL_DATA"
	const char* words;  // "the %s data is damaged or ends early"
};

// The row of code, or null for a code the table does not hold.
const status_text* FindStatusText(int32_t code);

#endif
