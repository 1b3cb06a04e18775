#include "KmedPictures.h"

#include <cstring>
#include <new>

status_t KmedPictures::Start()
{
	fPicture.clear();
	return fReader.ReadHeader();
}

status_t KmedPictures::Next(const std::vector<uint8>** picture, uint32* time)
{
	KmedFrameInfo info;
	if (status_t status = fReader.ReadFrame(&info, &fFrame); status != B_OK)
		return status;
	// The screen is made once a frame came whole: a stream that claims a
	// large screen but holds no frame fails before it exists.
	try {
		if (fPicture.empty())
			fPicture.assign(size_t(Width()) * Height() * 4, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (fComposed)
		memset(fPicture.data(), 0, fPicture.size());
	// The part of the frame on the screen.
	int64 left = info.left < 0 ? 0 : info.left;
	int64 top = info.top < 0 ? 0 : info.top;
	int64 right = info.left + int64(info.width);
	int64 bottom = info.top + int64(info.height);
	if (right > int64(Width()))
		right = Width();
	if (bottom > int64(Height()))
		bottom = Height();
	const size_t screenRow = size_t(Width()) * 4;
	const size_t frameRow = size_t(info.width) * 4;
	for (int64 y = top; y < bottom; y++) {
		uint8* to = fPicture.data() + size_t(y) * screenRow;
		const uint8* from = fFrame.data() + size_t(y - info.top) * frameRow;
		for (int64 x = left; x < right; x++) {
			const uint8* pixel = from + size_t(x - info.left) * 4;
			if (fComposed || pixel[3] != 0)
				memcpy(to + size_t(x) * 4, pixel, 4);
		}
	}
	*picture = &fPicture;
	*time = info.time;
	return B_OK;
}
