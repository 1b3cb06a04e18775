/*
 * Turns giflib codes into a debug text and a status through one table, which FindRow searches for
 * both. Callers with a handle pass their code to ReportGifError. Those without one leave it in a
 * per-thread slot, which GifErrorToStatus prints, empties and maps.
 */
#include "GifErrors.h"

#include <cstdio>
#include <gif_lib.h>

#include "DebugSwitch.h"

namespace {

thread_local int sPendingGifError = 0;

// giflib codes are matched by their symbols: giflib releases have renumbered
// them. The texts are the add-on's own and do not follow giflib's wording.
struct GifErrorRow {
	int code;
	// A string literal, so GifErrorMessage can hand out the pointer for good and the caller must
	// not free it.
	const char* message;
	status_t status;
};

// Shared by the rows without a closer status and by codes that have no row, so the status alone
// cannot tell the two apart.
constexpr status_t kUnmapped = B_NO_TRANSLATOR;

const GifErrorRow kGifErrors[] = {
	{E_GIF_ERR_OPEN_FAILED, "Failed to open given file", kUnmapped},
	{E_GIF_ERR_WRITE_FAILED, "Failed to Write to given file", B_ILLEGAL_DATA},
	{E_GIF_ERR_HAS_SCRN_DSCR, "Screen Descriptor already been set", B_MISMATCHED_VALUES},
	{E_GIF_ERR_HAS_IMAG_DSCR, "Image Descriptor is still active", B_MISMATCHED_VALUES},
	{E_GIF_ERR_NO_COLOR_MAP, "Neither Global Nor Local color map", B_BAD_VALUE},
	// More pixels written than the image holds: a size inconsistency, as its
	// reading twin D_GIF_ERR_DATA_TOO_BIG.
	{E_GIF_ERR_DATA_TOO_BIG, "#Pixels bigger than Width * Height", B_MISMATCHED_VALUES},
	{E_GIF_ERR_NOT_ENOUGH_MEM, "Fail to allocate required memory", B_NO_MEMORY},
	{E_GIF_ERR_DISK_IS_FULL, "Write failed (disk full?)", B_DEVICE_FULL},
	{E_GIF_ERR_CLOSE_FAILED, "Failed to close given file", kUnmapped},
	{E_GIF_ERR_NOT_WRITEABLE, "Given file was not opened for write", B_NOT_ALLOWED},
	{D_GIF_ERR_OPEN_FAILED, "Failed to open given file", kUnmapped},
	{D_GIF_ERR_READ_FAILED, "Failed to Read from given file", B_ILLEGAL_DATA},
	{D_GIF_ERR_NOT_GIF_FILE, "Given file is NOT GIF file", B_ILLEGAL_DATA},
	{D_GIF_ERR_NO_SCRN_DSCR, "No Screen Descriptor detected", kUnmapped},
	{D_GIF_ERR_NO_IMAG_DSCR, "No Image Descriptor detected", kUnmapped},
	{D_GIF_ERR_NO_COLOR_MAP, "Neither Global Nor Local color map", kUnmapped},
	{D_GIF_ERR_WRONG_RECORD, "Wrong record type detected", kUnmapped},
	{D_GIF_ERR_DATA_TOO_BIG, "#Pixels bigger than Width * Height", B_MISMATCHED_VALUES},
	{D_GIF_ERR_NOT_ENOUGH_MEM, "Fail to allocate required memory", B_NO_MEMORY},
	{D_GIF_ERR_CLOSE_FAILED, "Failed to close given file", kUnmapped},
	{D_GIF_ERR_NOT_READABLE, "Given file was not opened for read", B_NOT_ALLOWED},
	{D_GIF_ERR_IMAGE_DEFECT, "Image is defective, decoding aborted", kUnmapped},
	{D_GIF_ERR_EOF_TOO_SOON, "Image EOF detected, before image complete", B_ILLEGAL_DATA},
};

// Linear search by value; null lets each caller choose its own fallback.
const GifErrorRow* FindRow(int code)
{
	for (const GifErrorRow& row : kGifErrors) {
		if (row.code == code)
			return &row;
	}
	return nullptr;
}

}  // namespace

void SetPendingGifError(int code)
{
	sPendingGifError = code;
}

int GifLastError()
{
	int code = sPendingGifError;
	sPendingGifError = 0;
	return code;
}

const char* GifErrorMessage(int code)
{
	const GifErrorRow* row = FindRow(code);
	return row != nullptr ? row->message : nullptr;
}

void PrintGifErrorCode(int code)
{
	if (!gDebugSwitch.IsOn())
		return;
	const char* message = GifErrorMessage(code);
	// A code without a row still prints its number, so 0 gives "undefined error 0".
	if (message != nullptr)
		fprintf(stderr, "\nGIF-LIB error: %s.\n", message);
	else
		fprintf(stderr, "\nGIF-LIB undefined error %d.\n", code);
}

void PrintGifError()
{
	// Reads the slot directly, because GifLastError would empty it before GifErrorToStatus can map
	// the code.
	PrintGifErrorCode(sPendingGifError);
}

status_t GifCodeToStatus(int code)
{
	const GifErrorRow* row = FindRow(code);
	return row != nullptr ? row->status : kUnmapped;
}

status_t ReportGifError(int code)
{
	// For D_GIF_ERR_EOF_TOO_SOON this prints the row's text if debugging is on, and B_ILLEGAL_DATA
	// is returned either way.
	PrintGifErrorCode(code);
	return GifCodeToStatus(code);
}

status_t GifErrorToStatus()
{
	// Printing has to come first: once GifLastError has emptied the slot, the message would be for
	// code 0 instead of the failure.
	PrintGifError();
	return GifCodeToStatus(GifLastError());
}
