// Reads an animated bitmap stream ('kmed', AnimatedBitmapFormat.h) frame by
// frame: the header once, then each frame's 'kfrm' chunk, bitmap header and
// pixel rows. Every size is checked against what the stream really holds
// before it is used: a frame's pixels are read a row at a time into the
// caller's buffer, so nothing is sized by a header's claim alone.
#ifndef KMED_FRAME_READER_H
#define KMED_FRAME_READER_H

#include <vector>

#include "DataIO.h"
#include "SupportDefs.h"

// Whether source starts (at position 0) with an animated bitmap stream's
// magic and header size; leaves source at position 0. What an add-on that
// writes from the stream checks in Identify, before it reads any frame.
bool IsKmedStream(BPositionIO* source);

struct KmedFrameInfo {
	uint32 time = 0;  // running time, hundredths of a second
	int64 left = 0;  // the frame's rectangle on the screen
	int64 top = 0;
	uint32 width = 0;
	uint32 height = 0;
};

class KmedFrameReader {
public:
	explicit KmedFrameReader(BPositionIO* source) :
		fSource(source)
	{
	}

	// Reads the header from position 0. B_OK; the stream's negative status;
	// B_NO_TRANSLATOR when it is no 'kmed' stream (another magic, shorter
	// than a header); B_ILLEGAL_DATA for bounds, sizes or a colour space
	// that describe no screen.
	status_t ReadHeader();

	uint32 ScreenWidth() const { return fScreenWidth; }
	uint32 ScreenHeight() const { return fScreenHeight; }
	uint32 FrameCount() const { return fFrameCount; }

	// Reads the next frame: its chunk and bitmap header into *info and its
	// pixels (blue, green, red, alpha; the fourth byte is taken as alpha for B_RGB32
	// too, as the bitmap encoder takes it) into *pixels,
	// 4 x width bytes a row. B_OK, the stream's status, or B_ILLEGAL_DATA
	// for a chunk, header or pixel data that is malformed or cut short.
	status_t ReadFrame(KmedFrameInfo* info, std::vector<uint8>* pixels);

private:
	status_t _ReadExactly(void* buffer, size_t size);
	status_t _Skip(uint64 size);

	BPositionIO* fSource;
	uint32 fScreenWidth = 0;
	uint32 fScreenHeight = 0;
	uint32 fFrameCount = 0;
};

#endif
