/*
 * Builds the header and the per-frame chunk of an animated bitmap stream and converts both between
 * structs and fixed byte layouts. The Make functions fill in the values, the Encode functions lay
 * them out as bytes, and the Decode functions read the same offsets back. Decoding checks nothing,
 * so the magic and the sizes come back as stored. An encoder and its decoder have to change
 * together.
 */
#include "AnimatedBitmapFormat.h"

#include <cstring>

#include "ByteOrder.h"
#include "GraphicsDefs.h"

KmedHeader MakeKmedHeader(uint32 width, uint32 height, uint8 backgroundIndex, uint32 frameCount)
{
	KmedHeader header;
	header.magic = B_TRANSLATOR_ANIMATED_BITMAP;
	header.headerSize = kKmedHeaderSize;
	// Edges are inclusive, so width 320 gives right 319. The subtraction runs in int64 so that
	// width 0 gives -1, where uint32 would wrap round.
	header.right = float(int64(width) - 1);
	header.bottom = float(int64(height) - 1);
	header.rowBytes = 4 * width;
	header.colorSpace = B_RGBA32;
	header.background[0] = backgroundIndex & 0x0F;
	header.background[3] = 255;
	header.version = 100;
	header.frameCount = frameCount;
	return header;
}

KmedFrameChunk MakeKmedFrameChunk(uint32 time)
{
	return KmedFrameChunk{B_ANIMATED_BITMAP_FRAME, kKmedFrameChunkSize, time};
}

void EncodeKmedHeader(const KmedHeader& header, uint8 bytes[kKmedHeaderSize])
{
	StoreBigEndianInt32(bytes + 0, header.magic);
	StoreBigEndianInt32(bytes + 4, header.headerSize);
	StoreBigEndianFloat(bytes + 8, header.left);
	StoreBigEndianFloat(bytes + 12, header.top);
	StoreBigEndianFloat(bytes + 16, header.right);
	StoreBigEndianFloat(bytes + 20, header.bottom);
	StoreBigEndianInt32(bytes + 24, header.rowBytes);
	StoreBigEndianInt32(bytes + 28, header.colorSpace);
	memcpy(bytes + 32, header.background, 4);
	StoreBigEndianInt32(bytes + 36, header.reserved);
	// The last two fields are little-endian, unlike the integers and floats before them: version
	// 100 is stored as 64 00 00 00. DecodeKmedHeader keeps the same split.
	StoreLittleEndianInt32(bytes + 40, header.version);
	StoreLittleEndianInt32(bytes + 44, header.frameCount);
}

KmedHeader DecodeKmedHeader(const uint8 bytes[kKmedHeaderSize])
{
	KmedHeader header;
	header.magic = LoadBigEndianInt32(bytes + 0);
	header.headerSize = LoadBigEndianInt32(bytes + 4);
	header.left = LoadBigEndianFloat(bytes + 8);
	header.top = LoadBigEndianFloat(bytes + 12);
	header.right = LoadBigEndianFloat(bytes + 16);
	header.bottom = LoadBigEndianFloat(bytes + 20);
	header.rowBytes = LoadBigEndianInt32(bytes + 24);
	header.colorSpace = LoadBigEndianInt32(bytes + 28);
	memcpy(header.background, bytes + 32, 4);
	header.reserved = LoadBigEndianInt32(bytes + 36);
	header.version = LoadLittleEndianInt32(bytes + 40);
	header.frameCount = LoadLittleEndianInt32(bytes + 44);
	return header;
}

void EncodeKmedFrameChunk(const KmedFrameChunk& chunk, uint8 bytes[kKmedFrameChunkSize])
{
	StoreBigEndianInt32(bytes + 0, chunk.magic);
	StoreBigEndianInt32(bytes + 4, chunk.chunkSize);
	StoreBigEndianInt32(bytes + 8, chunk.time);
}

KmedFrameChunk DecodeKmedFrameChunk(const uint8 bytes[kKmedFrameChunkSize])
{
	KmedFrameChunk chunk;
	chunk.magic = LoadBigEndianInt32(bytes + 0);
	chunk.chunkSize = LoadBigEndianInt32(bytes + 4);
	chunk.time = LoadBigEndianInt32(bytes + 8);
	return chunk;
}
