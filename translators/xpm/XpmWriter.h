// A bitmap stream to XPM text.
#ifndef XPM_WRITER_H
#define XPM_WRITER_H

#include "DataIO.h"
#include "Message.h"
#include "XpmMemory.h"

// Reads the B_RGBA32 bitmap stream source (from position 0, twice: the
// stream must be seekable) and writes it as XPM text to destination. Pixels
// whose alpha is below the threshold become "None"; the threshold is
// alphaThreshold or, for this call only, the int32 "threshold" of settings.
// Returns B_OK, the stream's negative status, B_NO_TRANSLATOR for a header
// that is not whole or not B_RGBA32, B_ILLEGAL_DATA for inconsistent bounds
// or sizes or a stream that ends before its last pixel, B_NO_MEMORY, or
// B_LIMIT_REACHED for an image over the host's pixel limit
// (TranslationLimits.h). Nothing is
// written before every pixel has been read once; after that, a failure
// leaves the text written so far.
status_t WriteXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings);

// The same with the buffers from allocator.
status_t WriteXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings,
	XpmAllocator& allocator);

#endif
