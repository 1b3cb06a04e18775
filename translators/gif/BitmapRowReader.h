// Reads the pixel rows of a bitmap stream one at a time, for the encoder and
// the optimized palette's scan.
//
// Only the 4 x width pixel bytes of a row are kept; the bytes between the end
// of the pixels and the next row are read past in small chunks, so the buffer
// never grows with rowBytes. What a short read (the end of the data) leaves:
// the bytes that did not come keep what the previous row put there, and before
// the first row the buffer is all zero, so missing pixels of the first row are
// transparent black.
#ifndef BITMAP_ROW_READER_H
#define BITMAP_ROW_READER_H

#include <memory>

#include "DataIO.h"

class BitmapRowReader {
public:
	// width >= 1 and rowBytes >= 4 * width, as the header check guarantees.
	BitmapRowReader(BPositionIO* source, uint32 width, uint32 rowBytes);

	// B_OK, or B_NO_MEMORY when the row buffer could not be had.
	status_t InitCheck() const { return fPixels ? B_OK : B_NO_MEMORY; }

	// Reads the next row: B_OK (also at the end of the data) or the stream's
	// negative status.
	status_t ReadRow();

	// Blue, green, red, alpha for each of the width pixels.
	uint8* Pixels() const { return fPixels.get(); }

private:
	BPositionIO* fSource;
	size_t fPixelBytes = 0;
	size_t fPaddingBytes = 0;
	std::unique_ptr<uint8[]> fPixels;
};

#endif
