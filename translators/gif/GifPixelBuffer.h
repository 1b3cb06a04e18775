// A zeroed pixel buffer for a decoded picture: the bitmap decoder's canvas,
// the animated writer's frame.
#ifndef GIF_PIXEL_BUFFER_H
#define GIF_PIXEL_BUFFER_H

#include <memory>

#include "SupportDefs.h"

class GifPixelBuffer {
public:
	// Obtains size bytes, every one 0 (unpainted pixels are transparent
	// black). False when the memory cannot be had. The pages of a large
	// buffer are not touched until they are painted.
	bool Obtain(uint32 size);

	bool Tried() const { return fTried; }
	uint8* Bits() const { return fBuffer.get(); }

private:
	struct FreeDeleter {
		void operator()(uint8* buffer) const;
	};

	std::unique_ptr<uint8, FreeDeleter> fBuffer;
	bool fTried = false;
};

#endif
