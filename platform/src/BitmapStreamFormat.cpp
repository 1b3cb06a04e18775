/*
 * Builds the header of a bitmap stream and converts it between the struct and its fixed byte
 * layout, in which every field is big-endian. Encoding and decoding use the same offsets, and
 * decoding returns the fields as stored, without checking them.
 */
#include "BitmapStreamFormat.h"

#include "ByteOrder.h"
#include "GraphicsDefs.h"

BitmapHeader MakeBitmapHeader(uint32 width, uint32 height, int32 left, int32 top)
{
	BitmapHeader header;
	header.magic = B_TRANSLATOR_BITMAP;
	header.left = float(left);
	header.top = float(top);
	// Edges are inclusive: left 10 and width 5 give right 14. Working in int64 keeps the sum from
	// overflowing int32 and lets width 0 give left - 1.
	header.right = float(int64(left) + int64(width) - 1);
	header.bottom = float(int64(top) + int64(height) - 1);
	header.rowBytes = 4 * width;
	header.colorSpace = B_RGBA32;
	header.dataSize = header.rowBytes * height;
	return header;
}

void EncodeBitmapHeader(const BitmapHeader& header, uint8 bytes[kBitmapHeaderSize])
{
	StoreBigEndianInt32(bytes + 0, header.magic);
	StoreBigEndianFloat(bytes + 4, header.left);
	StoreBigEndianFloat(bytes + 8, header.top);
	StoreBigEndianFloat(bytes + 12, header.right);
	StoreBigEndianFloat(bytes + 16, header.bottom);
	StoreBigEndianInt32(bytes + 20, header.rowBytes);
	StoreBigEndianInt32(bytes + 24, header.colorSpace);
	StoreBigEndianInt32(bytes + 28, header.dataSize);
}

BitmapHeader DecodeBitmapHeader(const uint8 bytes[kBitmapHeaderSize])
{
	BitmapHeader header;
	header.magic = LoadBigEndianInt32(bytes + 0);
	header.left = LoadBigEndianFloat(bytes + 4);
	header.top = LoadBigEndianFloat(bytes + 8);
	header.right = LoadBigEndianFloat(bytes + 12);
	header.bottom = LoadBigEndianFloat(bytes + 16);
	header.rowBytes = LoadBigEndianInt32(bytes + 20);
	header.colorSpace = LoadBigEndianInt32(bytes + 24);
	header.dataSize = LoadBigEndianInt32(bytes + 28);
	return header;
}
