/*
 * Moves pixels from a stream into one gapless buffer, and a finished file from memory to a stream.
 */
#include "WebpPicture.h"

#include <new>

status_t ReadBitmapRows(BPositionIO* source, uint32 width, uint32 height, uint32 rowBytes,
	bool opaque, std::vector<uint8>* pixels)
{
	const size_t pixelBytes = size_t(width) * 4;
	try {
		pixels->clear();
		for (uint32 y = 0; y < height; y++) {
			size_t at = pixels->size();
			pixels->resize(at + pixelBytes);
			ssize_t got = source->Read(pixels->data() + at, pixelBytes);
			if (got < 0)
				return status_t(got);
			if (size_t(got) != pixelBytes)
				return B_ILLEGAL_DATA;
			if (opaque) {
				// Alpha is the fourth byte of each BGRA pixel.
				for (size_t x = 3; x < pixelBytes; x += 4)
					(*pixels)[at + x] = 255;
			}
			// The gap after the last row is not skipped, so a stream may end with its last pixel.
			// Rows of 3 pixels in 16 bytes skip 4.
			if (rowBytes > pixelBytes && y + 1 < height
				&& source->Seek(off_t(rowBytes - pixelBytes), SEEK_CUR) < 0)
				return B_ILLEGAL_DATA;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t WriteCodedFile(BPositionIO* destination, const uint8* bytes, size_t size)
{
	ssize_t written = destination->Write(bytes, size);
	if (written < 0)
		return status_t(written);
	return size_t(written) == size ? B_OK : B_DEVICE_FULL;
}
