/*
 * Puts a PNG stream together chunk by chunk, straight to the destination. FrameControl and
 * FrameData both build on Chunk, which frames the bytes and writes through _Write. They draw
 * numbers from one counter as they go, so calls must come in file order, each frame's control
 * before its fdAT data.
 */
#include "ApngChunkWriter.h"

#include <cstring>
#include <zlib.h>

#include "ByteOrder.h"
#include "PngFormats.h"

namespace {

// The data of one IDAT or fdAT chunk at most.
constexpr size_t kDataPiece = 1 << 20;

}  // namespace

status_t ApngChunkWriter::_Write(const void* bytes, size_t size)
{
	ssize_t written = fDestination->Write(bytes, size);
	if (written < 0)
		return status_t(written);
	return size_t(written) == size ? B_OK : B_ERROR;
}

status_t ApngChunkWriter::Signature()
{
	return _Write(kPngSignature, kPngSignatureLength);
}

status_t ApngChunkWriter::Chunk(const char* type, const uint8* data, size_t length)
{
	uint8 head[8];
	StoreBigEndianInt32(head, uint32(length));
	memcpy(head + 4, type, 4);
	uint32 crc = uint32(crc32(0, head + 4, 4));
	// The CRC covers type and data but not the length. An empty chunk skips this step because
	// zlib's crc32 returns its starting value for a null buffer, which would lose the type's part.
	if (length > 0)
		crc = uint32(crc32(crc, data, uInt(length)));
	uint8 tail[4];
	StoreBigEndianInt32(tail, crc);
	if (status_t status = _Write(head, sizeof(head)); status != B_OK)
		return status;
	if (length > 0) {
		if (status_t status = _Write(data, length); status != B_OK)
			return status;
	}
	return _Write(tail, sizeof(tail));
}

status_t ApngChunkWriter::FrameControl(const ApngFrameControl& control)
{
	uint8 data[26];
	StoreBigEndianInt32(data, fSequence++);
	StoreBigEndianInt32(data + 4, control.width);
	StoreBigEndianInt32(data + 8, control.height);
	StoreBigEndianInt32(data + 12, control.left);
	StoreBigEndianInt32(data + 16, control.top);
	data[20] = uint8(control.delayNumerator >> 8);
	data[21] = uint8(control.delayNumerator);
	data[22] = uint8(control.delayDenominator >> 8);
	data[23] = uint8(control.delayDenominator);
	data[24] = control.dispose;
	data[25] = control.blend;
	return Chunk("fcTL", data, sizeof(data));
}

status_t ApngChunkWriter::FrameData(const std::vector<uint8>& data, bool first)
{
	std::vector<uint8> piece;
	// Data of 2.5 MiB makes pieces of 1 MiB, 1 MiB and 0.5 MiB; empty data writes no chunk.
	for (size_t at = 0; at < data.size(); at += kDataPiece) {
		size_t length = data.size() - at < kDataPiece ? data.size() - at : kDataPiece;
		if (first) {
			if (status_t status = Chunk("IDAT", data.data() + at, length); status != B_OK)
				return status;
			continue;
		}
		// The sequence number is part of the chunk's data, so it counts in the length and the CRC.
		piece.resize(4 + length);
		StoreBigEndianInt32(piece.data(), fSequence++);
		memcpy(piece.data() + 4, data.data() + at, length);
		if (status_t status = Chunk("fdAT", piece.data(), piece.size()); status != B_OK)
			return status;
	}
	return B_OK;
}
