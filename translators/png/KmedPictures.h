// The pictures an animated bitmap stream shows, one per frame, as whole
// canvases of blue, green, red, alpha bytes: with composed (the request
// B_TRANSLATOR_EXT_COMPOSED) each frame stands alone on a transparent
// screen; otherwise each frame is painted over the picture before it (the
// first over a transparent screen), its pixels of alpha 0 leaving what is
// below, as the GIF add-on reads its frames. Parts of a frame outside the
// screen are not shown.
#ifndef KMED_PICTURES_H
#define KMED_PICTURES_H

#include <vector>

#include "KmedFrameReader.h"

class KmedPictures {
public:
	KmedPictures(BPositionIO* source, bool composed) :
		fReader(source),
		fComposed(composed)
	{
	}

	// Reads the header from position 0 (again, for a second pass). The
	// statuses of KmedFrameReader::ReadHeader, or B_NO_MEMORY.
	status_t Start();
	uint32 Width() const { return fReader.ScreenWidth(); }
	uint32 Height() const { return fReader.ScreenHeight(); }
	uint32 FrameCount() const { return fReader.FrameCount(); }

	// The next frame's picture and running time (hundredths of a second).
	// B_OK or the statuses of KmedFrameReader::ReadFrame.
	status_t Next(const std::vector<uint8>** picture, uint32* time);

private:
	KmedFrameReader fReader;
	bool fComposed;
	std::vector<uint8> fPicture;
	std::vector<uint8> fFrame;
};

#endif
