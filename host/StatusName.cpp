/*
 * Puts status codes into words at three levels. StatusName gives the constant's own name,
 * DescribeStatus adds the number in hex, and StatusWords looks up a plain sentence; StatusMessage
 * joins the last two for the user. The switch and the word table are separate lists, so a new
 * status needs an entry in both.
 */
#include "StatusName.h"

#include <cstdio>
#include <cstring>

const char* StatusName(status_t status)
{
	switch (status) {
// The constant's spelling becomes the returned text, so name and value cannot drift apart. Two
// constants of equal value would be duplicate cases and fail to compile.
#define NAME(code) \
	case code: return #code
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
		NAME(B_LINK_LIMIT);
		NAME(B_NO_MORE_FDS);
		NAME(B_NO_TRANSLATOR);
		NAME(B_ILLEGAL_DATA);
#undef NAME
		// Null tells DescribeStatus to fall back to the number, so other callers must check for it
		// as well.
		default: return nullptr;
	}
}

// A named status gives text such as "B_OK (0x00000000)"; an unnamed 5 gives "error 5
// (0x00000005)". The cast to unsigned shows negative codes by their bit pattern.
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

namespace {

// The one table of plain words; "%s" stands for the kind of data.
struct StatusText {
	status_t status;
	const char* words;
};

// The words are searched for "%s" by StatusWords and are not used as a printf format. Only the
// first "%s" of an entry is replaced, so an entry should hold no more than one.
const StatusText kStatusWords[] = {
	{B_OK, "done"},
	{B_ERROR, "the %s data is not valid"},
	{B_NO_MEMORY, "not enough memory"},
	{B_IO_ERROR, "input/output error"},
	{B_PERMISSION_DENIED, "permission denied"},
	{B_BAD_INDEX, "index out of range"},
	{B_BAD_TYPE, "a value of the wrong type"},
	{B_BAD_VALUE, "a setting or value is out of range"},
	{B_MISMATCHED_VALUES, "the sizes in the %s data do not agree"},
	{B_NAME_NOT_FOUND, "name not found"},
	{B_NAME_IN_USE, "name in use"},
	{B_TIMED_OUT, "timed out"},
	{B_INTERRUPTED, "interrupted"},
	{B_WOULD_BLOCK, "the operation would block"},
	{B_CANCELED, "cancelled"},
	{B_NO_INIT, "not initialised"},
	{B_BUSY, "busy"},
	{B_NOT_ALLOWED, "the operation is not allowed"},
	{B_FILE_ERROR, "bad file descriptor (closed?)"},
	{B_FILE_NOT_FOUND, "no such file"},
	{B_FILE_EXISTS, "the file exists"},
	{B_ENTRY_NOT_FOUND, "no such file or directory"},
	{B_NAME_TOO_LONG, "file name too long"},
	{B_NOT_A_DIRECTORY, "not a directory"},
	{B_DIRECTORY_NOT_EMPTY, "directory not empty"},
	{B_DEVICE_FULL, "no space left on the device"},
	{B_READ_ONLY_DEVICE, "read-only file system"},
	{B_IS_A_DIRECTORY, "is a directory"},
	{B_LINK_LIMIT, "too many levels of symbolic links"},
	{B_NO_MORE_FDS, "too many open files"},
	{B_NO_TRANSLATOR, "no add-on reads this data or makes the wanted type from it"},
	{B_ILLEGAL_DATA, "the %s data is damaged or ends early"},
};

}  // namespace

// With typeName "GIF", B_ERROR reads "the GIF data is not valid"; with an empty one, three
// characters are erased so that the space after "%s" goes too, leaving "the data is not valid". A
// status outside the table gives "failed".
std::string StatusWords(status_t status, const std::string& typeName)
{
	for (const StatusText& entry : kStatusWords) {
		if (entry.status != status)
			continue;
		std::string words = entry.words;
		if (size_t at = words.find("%s"); at != std::string::npos) {
			// "the data is damaged" when the kind is not known.
			if (typeName.empty())
				words.erase(at, 3);
			else
				words.replace(at, 2, typeName);
		}
		return words;
	}
	return "failed";
}

// Keeps the exact code behind the plain words, so a status that only reads "failed" can still be
// identified.
std::string StatusMessage(status_t status, const std::string& typeName)
{
	return StatusWords(status, typeName) + ": " + DescribeStatus(status);
}
