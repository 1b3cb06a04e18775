// The platform's codecs of the stream formats the add-ons and the host share.
#include <gtest/gtest.h>

#include <vector>

#include "AnimatedBitmapFormat.h"
#include "BitmapStreamFormat.h"
#include "ByteOrder.h"

// Checks the codecs byte by byte, so that the stream layouts do not depend on the host's byte
// order or struct padding. The load and store helpers come first; the header and chunk encoders
// are then held against literal bytes, and the decoders against counting bytes whose values reveal
// their offsets. Decoded headers are encoded again and must give back the same bytes. The KMED
// header mixes orders: version and frameCount are little-endian, the other checked integers
// big-endian.
TEST(StreamFormats, ByteOrderHelpersAtAnyAddress)
{
	uint8 bytes[9] = {};
	StoreBigEndianInt32(bytes + 1, 0x01020304);
	StoreLittleEndianInt32(bytes + 5, 0x01020304);
	const std::vector<uint8> expected = {0, 1, 2, 3, 4, 4, 3, 2, 1};
	EXPECT_EQ(std::vector<uint8>(bytes, bytes + 9), expected);
	EXPECT_EQ(LoadBigEndianInt32(bytes + 1), 0x01020304u);
	EXPECT_EQ(LoadLittleEndianInt32(bytes + 5), 0x01020304u);
	// 2.0f is 0x40000000. Byte 1 held 1 from the earlier store, so reading 0 there proves it was
	// overwritten.
	StoreBigEndianFloat(bytes, 2.0f);
	EXPECT_EQ(bytes[0], 0x40);
	EXPECT_EQ(bytes[1], 0x00);
	EXPECT_EQ(LoadBigEndianFloat(bytes), 2.0f);
}

TEST(StreamFormats, KmedHeaderAndChunkOfTheWorkedExample)
{
	// A 2 x 1 screen, background index 0x13 (only its low four bits are
	// kept), one frame ending at 100 hundredths.
	uint8 header[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(2, 1, 0x13, 1), header);
	// The bounds are inclusive floats: width 2 gives right 1.0 (0x3F800000) and height 1 gives
	// bottom 0. A row is 2 pixels of 4 bytes, 8, and 0x13 is kept as 0x03.
	const std::vector<uint8> expectedHeader = {0x6B, 0x6D, 0x65, 0x64, 0, 0, 0, 0x30, 0, 0, 0, 0, 0,
		0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0x20, 0x08, 0x03, 0, 0, 0xFF, 0,
		0, 0, 0, 0x64, 0, 0, 0, 0x01, 0, 0, 0};
	EXPECT_EQ(std::vector<uint8>(header, header + kKmedHeaderSize), expectedHeader);

	uint8 chunk[kKmedFrameChunkSize];
	EncodeKmedFrameChunk(MakeKmedFrameChunk(100), chunk);
	// The chunk size, 0x0C, counts all 12 bytes, its own tag and size field included.
	const std::vector<uint8> expectedChunk = {0x6B, 0x66, 0x72, 0x6D, 0, 0, 0, 0x0C, 0, 0, 0, 0x64};
	EXPECT_EQ(std::vector<uint8>(chunk, chunk + kKmedFrameChunkSize), expectedChunk);
}

TEST(StreamFormats, DecodingTakesFieldsAsTheyStand)
{
	// Every field distinct, so a swapped offset or byte order shows.
	uint8 bytes[kKmedHeaderSize];
	for (size_t i = 0; i < sizeof(bytes); i++)
		bytes[i] = uint8(i + 1);
	KmedHeader header = DecodeKmedHeader(bytes);
	EXPECT_EQ(header.magic, 0x01020304u);
	EXPECT_EQ(header.headerSize, 0x05060708u);
	EXPECT_EQ(header.rowBytes, 0x191A1B1Cu);
	EXPECT_EQ(header.colorSpace, 0x1D1E1F20u);
	EXPECT_EQ(header.background[0], 0x21);
	EXPECT_EQ(header.background[3], 0x24);
	EXPECT_EQ(header.reserved, 0x25262728u);
	EXPECT_EQ(header.version, 0x2C2B2A29u);
	EXPECT_EQ(header.frameCount, 0x302F2E2Du);
	// Encoding again also covers the fields not compared one by one above, such as the bounds.
	uint8 again[kKmedHeaderSize];
	EncodeKmedHeader(header, again);
	EXPECT_EQ(std::vector<uint8>(again, again + sizeof(again)),
		std::vector<uint8>(bytes, bytes + sizeof(bytes)));

	KmedFrameChunk chunk = DecodeKmedFrameChunk(bytes);
	EXPECT_EQ(chunk.chunkSize, 0x05060708u);
	EXPECT_EQ(chunk.time, 0x090A0B0Cu);

	uint8 bits[kBitmapHeaderSize];
	for (size_t i = 0; i < sizeof(bits); i++)
		bits[i] = uint8(0x40 + i);
	BitmapHeader bitmap = DecodeBitmapHeader(bits);
	// Each byte is 0x40 plus its offset, so 0x54 places rowBytes at offset 20 and 0x5C places
	// dataSize at 28.
	EXPECT_EQ(bitmap.rowBytes, 0x54555657u);
	EXPECT_EQ(bitmap.dataSize, 0x5C5D5E5Fu);
	uint8 bitsAgain[kBitmapHeaderSize];
	EncodeBitmapHeader(bitmap, bitsAgain);
	EXPECT_EQ(std::vector<uint8>(bitsAgain, bitsAgain + 32), std::vector<uint8>(bits, bits + 32));
}
