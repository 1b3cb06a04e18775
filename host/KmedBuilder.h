// Builds an animated bitmap stream ('kmed', AnimatedBitmapFormat.h) frame by
// frame, for 'transkit animate': each frame placed at (0, 0), its pixels
// appended as they are read, so no frame is held whole. The header names
// the screen, as large as the largest frame, which is known only at the
// end: Begin writes it with a screen of 0 x 0, Finish writes it again at the
// start of the stream. Every write is checked: each call returns B_OK or
// the status of the write that failed (B_NO_MEMORY, B_DEVICE_FULL, ...),
// and after a failure the stream is not to be used.
#ifndef KMED_BUILDER_H
#define KMED_BUILDER_H

#include "DataIO.h"
#include "SupportDefs.h"

class KmedBuilder {
public:
	// The stream is written from position 0 on.
	explicit KmedBuilder(BPositionIO* stream);

	// The header, for frameCount frames.
	status_t Begin(uint32 frameCount);
	// The chunk and bitmap header of the next frame, width x height B_RGBA32
	// pixels ending at its delay (hundredths) after the frame before. Its
	// 4 x width x height pixel bytes follow through AddPixels; the caller
	// has checked that they fit in 32 bits.
	status_t BeginFrame(uint32 width, uint32 height, int32 delay);
	// Appends size bytes of the frame's pixels (whole pixels). When opaque
	// (a B_RGB32 frame, whose fourth byte means nothing), every alpha byte
	// is set to 255 first, in the caller's buffer.
	status_t AddPixels(uint8* pixels, size_t size, bool opaque);
	// The header again, with the screen of the largest frame. B_BAD_VALUE
	// when the frames added are not those Begin and BeginFrame announced.
	status_t Finish();

private:
	status_t _Write(const void* bytes, size_t size);
	status_t _WriteHeader();

	BPositionIO* fStream;
	uint32 fFrameCount = 0;
	uint32 fFramesBegun = 0;
	uint32 fWidth = 0;
	uint32 fHeight = 0;
	uint32 fTime = 0;
	uint64 fPixelsLeft = 0;  // of the frame begun last
};

#endif
