// giflib error codes as the add-on reports them.
//
// giflib 5 returns its codes through out-parameters and the handle's Error
// field. The add-on's handles (GifReader, GifWriter) carry the code of their
// failure themselves and report it with ReportGifError, so calls on
// different threads never see each other's errors. The pending code, one per
// thread, remains for callers without a handle: SetPendingGifError sets it,
// GifErrorToStatus takes and clears it; every open of a handle clears it.
#ifndef GIF_ERRORS_H
#define GIF_ERRORS_H

#include "SupportDefs.h"

void SetPendingGifError(int code);

// Returns the pending code and clears it to 0.
int GifLastError();

// The add-on's own message for a giflib code, or null when it has none.
const char* GifErrorMessage(int code);

// With the debug switch on, prints "\nGIF-LIB error: %s.\n" (or
// "\nGIF-LIB undefined error %d.\n") for the pending code to standard error,
// without clearing it.
void PrintGifError();

// Prints (when debugging), takes and clears the pending code and maps it to a
// status: read/not-GIF/EOF failures give B_ILLEGAL_DATA, memory B_NO_MEMORY,
// and codes without a mapping (0 included) B_NO_TRANSLATOR.
status_t GifErrorToStatus();

// The mapping alone.
status_t GifCodeToStatus(int code);

// PrintGifError for a code carried elsewhere.
void PrintGifErrorCode(int code);

// For a handle that carries its own code: prints it as PrintGifError does
// (when debugging) and maps it as GifCodeToStatus does. The pending code is
// left alone.
status_t ReportGifError(int code);

#endif
