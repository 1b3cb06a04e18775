// Writes the chunks of an animated PNG: each one's length, type, data and
// CRC, and the sequence numbers that fcTL and fdAT chunks share.
#ifndef APNG_CHUNK_WRITER_H
#define APNG_CHUNK_WRITER_H

#include <vector>

#include "ApngFile.h"

class ApngChunkWriter {
public:
	explicit ApngChunkWriter(BPositionIO* destination) :
		fDestination(destination)
	{
	}

	// Each returns B_OK or the destination's status (B_ERROR for a short
	// write).
	status_t Signature();
	status_t Chunk(const char* type, const uint8* data, size_t length);
	status_t FrameControl(const ApngFrameControl& control);
	// The frame's zlib data as IDAT chunks (the first frame) or fdAT chunks.
	status_t FrameData(const std::vector<uint8>& data, bool first);

private:
	status_t _Write(const void* bytes, size_t size);

	BPositionIO* fDestination;
	uint32 fSequence = 0;
};

#endif
