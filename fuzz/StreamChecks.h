// What a bitmap or animated bitmap stream written by an add-on must look
// like, checked byte by byte: each returns nullptr for a sound stream, else
// what is wrong with it.
#ifndef STREAM_CHECKS_H
#define STREAM_CHECKS_H

#include <cmath>
#include <vector>

#include "AnimatedBitmapFormat.h"
#include "BitmapStreamFormat.h"
#include "GraphicsDefs.h"

// The size a bitmap stream's bounds give (BitmapStreamFormat.h), of a
// stream at least a header long.
inline double WidthOf(const std::vector<uint8>& bits)
{
	BitmapHeader header = DecodeBitmapHeader(bits.data());
	return std::ceil(double(header.right) - double(header.left)) + 1;
}

inline double HeightOf(const std::vector<uint8>& bits)
{
	BitmapHeader header = DecodeBitmapHeader(bits.data());
	return std::ceil(double(header.bottom) - double(header.top)) + 1;
}

// One bitmap header as the add-ons write it: B_RGBA32, whole-number bounds
// in order, rowBytes 4 x width, dataSize rowBytes x height. Sets *dataSize.
inline const char* CheckWrittenBitmapHeader(const BitmapHeader& header, uint64* dataSize)
{
	if (header.magic != B_TRANSLATOR_BITMAP)
		return "bitmap header without the 'bits' magic";
	if (header.colorSpace != B_RGBA32)
		return "bitmap header with a colour space other than B_RGBA32";
	for (float edge : {header.left, header.top, header.right, header.bottom}) {
		if (!std::isfinite(edge) || std::floor(edge) != edge)
			return "bitmap bounds that are not whole numbers";
	}
	// A frame may be empty (a GIF image of width or height 0): its right or
	// bottom edge lies one before its left or top.
	double width = double(header.right) - double(header.left) + 1;
	double height = double(header.bottom) - double(header.top) + 1;
	if (width < 0 || height < 0)
		return "bitmap bounds out of order";
	if (double(header.rowBytes) != 4 * width)
		return "bitmap rowBytes other than 4 x width";
	if (double(header.dataSize) != double(header.rowBytes) * height)
		return "bitmap dataSize other than rowBytes x height";
	*dataSize = header.dataSize;
	return nullptr;
}

// A whole bitmap stream: a header at (0, 0) and exactly dataSize bytes after
// it (none for an empty image).
inline const char* CheckBitsStream(const std::vector<uint8>& stream)
{
	if (stream.size() < kBitmapHeaderSize)
		return "bitmap stream shorter than its header";
	BitmapHeader header = DecodeBitmapHeader(stream.data());
	uint64 dataSize = 0;
	if (const char* problem = CheckWrittenBitmapHeader(header, &dataSize))
		return problem;
	// A 0 x 0 GIF screen gives an empty bitmap, right and bottom -1.
	if (header.left != 0 || header.top != 0)
		return "bitmap of a whole image not at (0, 0)";
	if (stream.size() - kBitmapHeaderSize != dataSize)
		return "bitmap stream whose pixel bytes are not exactly dataSize";
	return nullptr;
}

// A whole animated bitmap stream: the 48-byte header, then frameCount
// frames of a 'kfrm' chunk (running times never falling) and a bitmap of
// exactly its dataSize, and nothing after the last.
inline const char* CheckKmedStream(const std::vector<uint8>& stream)
{
	if (stream.size() < kKmedHeaderSize)
		return "animated bitmap stream shorter than its header";
	KmedHeader header = DecodeKmedHeader(stream.data());
	if (header.magic != B_TRANSLATOR_ANIMATED_BITMAP || header.headerSize != kKmedHeaderSize
		|| header.colorSpace != B_RGBA32 || header.version != 100)
		return "animated bitmap header with wrong fixed fields";
	size_t offset = kKmedHeaderSize;
	uint32 time = 0;
	for (uint32 i = 0; i < header.frameCount; i++) {
		if (stream.size() - offset < kKmedFrameChunkSize + kBitmapHeaderSize)
			return "animated bitmap stream ends before a frame";
		KmedFrameChunk chunk = DecodeKmedFrameChunk(stream.data() + offset);
		if (chunk.magic != B_ANIMATED_BITMAP_FRAME || chunk.chunkSize != kKmedFrameChunkSize)
			return "frame chunk with wrong fixed fields";
		if (chunk.time < time)
			return "frame running time falls";
		time = chunk.time;
		offset += kKmedFrameChunkSize;
		uint64 dataSize = 0;
		if (const char* problem
			= CheckWrittenBitmapHeader(DecodeBitmapHeader(stream.data() + offset), &dataSize))
			return problem;
		offset += kBitmapHeaderSize;
		if (stream.size() - offset < dataSize)
			return "animated bitmap stream ends inside a frame's pixels";
		offset += size_t(dataSize);
	}
	if (offset != stream.size())
		return "bytes after the last frame of an animated bitmap stream";
	return nullptr;
}

#endif
