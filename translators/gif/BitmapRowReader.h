// Reads the pixel rows of a bitmap stream one at a time, for the encoder and
// the optimized palette's scan.
//
// Only the 4 x width pixel bytes of a row are kept; the bytes between the end
// of the pixels and the next row are read past in small chunks, so the buffer
// never grows with rowBytes. What a short read (the end of the data) leaves:
// the bytes that did not come keep what the previous row put there, and before
// the first row the buffer is all zero, so missing pixels of the first row are
// transparent black. With several slots (rows held at once) the missing bytes
// are taken from the slot read last, so the rows come out as with one buffer.
#ifndef BITMAP_ROW_READER_H
#define BITMAP_ROW_READER_H

#include <memory>

#include "DataIO.h"

class BitmapRowReader {
public:
	// width >= 1 and rowBytes >= 4 * width, as the header check guarantees.
	BitmapRowReader(BPositionIO* source, uint32 width, uint32 rowBytes, uint32 slots = 1);

	// B_OK, or B_NO_MEMORY when the row buffer could not be had.
	status_t InitCheck() const { return fPixels ? B_OK : B_NO_MEMORY; }

	// Reads the next row into slot (below the slot count): B_OK (also at the
	// end of the data) or the stream's negative status.
	status_t ReadRow(uint32 slot = 0);

	// True when the last ReadRow took no byte from the stream: its row
	// repeats the row read before it.
	bool LastRowEmpty() const { return fLastEmpty; }

	// Blue, green, red, alpha for each of the width pixels of a slot.
	uint8* Pixels(uint32 slot = 0) const { return fPixels.get() + slot * fPixelBytes; }

	// The distance in bytes from one slot's pixels to the next one's.
	size_t SlotStride() const { return fPixelBytes; }

private:
	BPositionIO* fSource;
	size_t fPixelBytes = 0;
	size_t fPaddingBytes = 0;
	uint32 fLastSlot = 0;
	bool fLastEmpty = false;
	std::unique_ptr<uint8[]> fPixels;
};

#endif
