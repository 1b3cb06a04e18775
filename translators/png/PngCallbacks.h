// The bridge between libpng and the platform streams, shared by the reader
// and the writer: stream functions, error and warning handlers and memory
// functions, all reporting into one PngCall record.
//
// libpng reports an error by longjmp to the frame that called setjmp: that
// frame must hold no object with a destructor, so everything a translation
// allocates hangs off its PngCall (or the caller's frame) and is freed after
// the jump.
#ifndef PNG_CALLBACKS_H
#define PNG_CALLBACKS_H

#include <png.h>

#include "DataIO.h"

struct PngCall {
	BPositionIO* stream = nullptr;
	// The status the call ends with when libpng gives up: set by the stream
	// functions (the stream's own status, or a short read or write) and by
	// the memory function; otherwise libpng's error means bad data.
	status_t status = B_OK;
};

// A read or write struct with the handlers of call; null when libpng
// cannot make one.
png_structp CreatePngReader(PngCall* call);
png_structp CreatePngWriter(PngCall* call);

// The status of a call that libpng ended by longjmp.
status_t PngFailureStatus(const PngCall& call);

#endif
