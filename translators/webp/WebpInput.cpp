/*
 * Checks the signature, then reads the file from its start again, so that the buffer holds the
 * RIFF header too. Reading the signature moves the stream, which is why ReadWebpFile notes the
 * position first and seeks back to it.
 */
#include "WebpInput.h"

#include <cstring>
#include <new>

#include "WebpFormats.h"

namespace {

constexpr size_t kPieceBytes = 256 * 1024;

uint32 LittleEndian32(const uint8* bytes)
{
	return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16
		| uint32(bytes[3]) << 24;
}

}  // namespace

status_t ReadWebpSignature(BPositionIO* source, uint32* riffSize)
{
	uint8 bytes[kRiffHeaderSize];
	ssize_t got = source->Read(bytes, sizeof(bytes));
	// Tested before the cast to size_t, which would turn a negative status into a huge count.
	if (got < 0)
		return status_t(got);
	if (size_t(got) < sizeof(bytes) || memcmp(bytes, "RIFF", 4) != 0
		|| memcmp(bytes + 8, "WEBP", 4) != 0)
		return B_NO_TRANSLATOR;
	*riffSize = LittleEndian32(bytes + 4);
	return B_OK;
}

status_t ReadWebpFile(BPositionIO* source, std::vector<uint8>* bytes)
{
	off_t start = source->Position();
	if (start < 0)
		return status_t(start);
	uint32 riffSize = 0;
	if (status_t status = ReadWebpSignature(source, &riffSize); status != B_OK)
		return status;
	// The RIFF size counts the bytes after its own field; a chunk of odd
	// size is padded, so the total is even.
	uint64 total = uint64(riffSize) + 8;
	if (source->Seek(start, SEEK_SET) != start)
		return B_ERROR;
	try {
		bytes->clear();
		// A total of 600 KiB is asked for as 256, 256 and 88 KiB.
		while (bytes->size() < total) {
			uint64 left = total - bytes->size();
			size_t piece = left < kPieceBytes ? size_t(left) : kPieceBytes;
			size_t at = bytes->size();
			bytes->resize(at + piece);
			ssize_t got = source->Read(bytes->data() + at, piece);
			if (got < 0)
				return status_t(got);
			// Cuts the buffer back to what came; after a short read the loop asks for the rest.
			bytes->resize(at + size_t(got));
			// A read of 0 bytes is the stream's end, and the shorter file still returns B_OK.
			if (got == 0)
				break;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
