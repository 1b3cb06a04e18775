// XPM 3 text to a bitmap stream.
#ifndef XPM_READER_H
#define XPM_READER_H

#include "DataIO.h"
#include "Message.h"
#include "XpmMemory.h"

// Reads the XPM text at source's current position and writes the bitmap
// header, then the rows, to destination. Of settings only the host's pixel
// limit (TranslationLimits.h) is read: an image over it is refused with
// B_LIMIT_REACHED before anything is written. Returns B_OK,
// the stream's negative status, B_ILLEGAL_DATA for text it refuses, B_ERROR
// (-1) when the text ends while a string is still needed, or B_NO_MEMORY.
// What was written before a failure stays written.
status_t ReadXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings);

// The same with the buffers from allocator.
status_t ReadXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings,
	XpmAllocator& allocator);

#endif
