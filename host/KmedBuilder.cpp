/*
 * Writes the stream forwards, then returns once to its start to rewrite the header when the screen
 * size is known. The calls must come in order: Begin, then for each frame BeginFrame and AddPixels
 * until its bytes are complete, then Finish. fPixelsLeft and fFramesBegun enforce this: no frame
 * begins and the stream does not finish while pixels are still owed, and the frames must match the
 * count given to Begin.
 */
#include "KmedBuilder.h"

#include <algorithm>

#include "AnimatedBitmapFormat.h"
#include "BitmapStreamFormat.h"

KmedBuilder::KmedBuilder(BPositionIO* stream) :
	fStream(stream)
{
}

// A write that takes fewer bytes than it was given has failed as well.
status_t KmedBuilder::_Write(const void* bytes, size_t size)
{
	ssize_t written = fStream->Write(bytes, size);
	if (written < 0)
		return status_t(written);
	return size_t(written) == size ? B_OK : B_IO_ERROR;
}

// The header at the start of the stream; the frames go on from its end.
status_t KmedBuilder::_WriteHeader()
{
	uint8 header[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(fWidth, fHeight, 0, fFrameCount), header);
	const off_t end = fStream->Position();
	if (off_t position = fStream->Seek(0, SEEK_SET); position < 0)
		return status_t(position);
	status_t status = _Write(header, sizeof(header));
	// With nothing past the header, the write itself leaves the position at the header's end.
	// After frames, the position goes back to where they stop.
	if (end > off_t(kKmedHeaderSize))
		fStream->Seek(end, SEEK_SET);
	return status;
}

status_t KmedBuilder::Begin(uint32 frameCount)
{
	fFrameCount = frameCount;
	return _WriteHeader();
}

status_t KmedBuilder::BeginFrame(uint32 width, uint32 height, int32 delay)
{
	if (fPixelsLeft != 0 || fFramesBegun == fFrameCount)
		return B_BAD_VALUE;
	fFramesBegun++;
	fWidth = std::max(fWidth, width);
	fHeight = std::max(fHeight, height);
	// The chunk carries the running time, not the delay: delays of 10 and 5 are written as 10 and
	// 15.
	fTime += uint32(delay);
	uint8 chunk[kKmedFrameChunkSize];
	EncodeKmedFrameChunk(MakeKmedFrameChunk(fTime), chunk);
	if (status_t status = _Write(chunk, sizeof(chunk)); status != B_OK)
		return status;
	uint8 bits[kBitmapHeaderSize];
	EncodeBitmapHeader(MakeBitmapHeader(width, height), bits);
	if (status_t status = _Write(bits, sizeof(bits)); status != B_OK)
		return status;
	// Widened before multiplying, so the product is not cut to 32 bits. A 2 x 3 frame owes 24
	// bytes.
	fPixelsLeft = 4 * uint64(width) * height;
	return B_OK;
}

status_t KmedBuilder::AddPixels(uint8* pixels, size_t size, bool opaque)
{
	if (size % 4 != 0 || size > fPixelsLeft)
		return B_BAD_VALUE;
	if (opaque) {
		// Alpha is the last byte of each pixel: offsets 3, 7, 11 and so on.
		for (size_t i = 3; i < size; i += 4)
			pixels[i] = 255;
	}
	if (status_t status = _Write(pixels, size); status != B_OK)
		return status;
	fPixelsLeft -= size;
	return B_OK;
}

status_t KmedBuilder::Finish()
{
	if (fPixelsLeft != 0 || fFramesBegun != fFrameCount)
		return B_BAD_VALUE;
	return _WriteHeader();
}
