// The bitmap stream header and the test by which Identify recognises it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BitmapHeader.h"
#include "FormatRecords.h"
#include "TestStream.h"

namespace {

// Pins down the bitmap header as bytes and the verdicts of IdentifyBitmapStream on good and
// damaged headers. HeaderBytes encodes whatever values it is given, so the tests can build headers
// that contradict themselves, while MakeBitmapHeader derives consistent ones from a size. The last
// test closes the circle by writing such headers to a stream and identifying them again. This
// format row supplies the type, group, quality, capability and MIME type that a successful
// identification must report.
const translation_format kBitsRow = MakeFormat(FourCC("bits"), FourCC("bits"), 0.4f, 0.6f,
	"image/x-be-bitmap", "Be Bitmap Format");

std::vector<uint8> HeaderBytes(float left, float top, float right, float bottom, uint32 rowBytes,
	uint32 colorSpace, uint32 dataSize, uint32 magic = FourCC("bits"))
{
	BitmapHeader header{magic, left, top, right, bottom, rowBytes, colorSpace, dataSize};
	std::vector<uint8> bytes(kBitmapHeaderSize);
	EncodeBitmapHeader(header, bytes.data());
	return bytes;
}

}  // namespace

TEST(BitmapHeader, EncodesTheDocumentedBytes)
{
	// Bounds name the last pixel, not the one after it, so a 3 by 2 image has right 2 and bottom
	// 1. At 4 bytes a pixel that makes 12 bytes a row and 24 in all.
	std::vector<uint8> bytes = HeaderBytes(0, 0, 2, 1, 12, 0x2008, 24);
	// Values are stored high byte first whatever the host's order: the row length 12 appears as 0,
	// 0, 0, 0x0C.
	const std::vector<uint8> expected = {0x62, 0x69, 0x74, 0x73, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0,
		0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0x0C, 0, 0, 0x20, 0x08, 0, 0, 0, 0x18};
	EXPECT_EQ(bytes, expected);

	BitmapHeader made = MakeBitmapHeader(3, 2);
	uint8 madeBytes[kBitmapHeaderSize];
	EncodeBitmapHeader(made, madeBytes);
	EXPECT_EQ(std::vector<uint8>(madeBytes, madeBytes + 32), expected);

	// The last two arguments move the origin, and the far edges follow: right is 5 + 3 - 1 = 7 and
	// bottom is 7 + 2 - 1 = 8.
	BitmapHeader frame = MakeBitmapHeader(3, 2, 5, 7);
	EXPECT_EQ(frame.left, 5.0f);
	EXPECT_EQ(frame.top, 7.0f);
	EXPECT_EQ(frame.right, 7.0f);
	EXPECT_EQ(frame.bottom, 8.0f);
}

TEST(BitmapHeader, IdentificationTable)
{
	const float nan = std::nanf("");
	struct Case {
		const char* what;
		std::vector<uint8> bytes;
		status_t status;
		const char* name;
	};
	std::vector<uint8> shortHeader = HeaderBytes(0, 0, 0, 0, 4, 0x2008, 4);
	shortHeader.resize(31);
	std::vector<uint8> withPixels = HeaderBytes(0, 0, 1, 1, 8, 0x2008, 16);
	withPixels.resize(48, 0xAB);
	// B_NO_TRANSLATOR means the stream is not ours: too short, wrong magic or another colour
	// space, which is judged before the bounds. B_ILLEGAL_DATA means it is ours but its fields
	// disagree. Bounds 0.5 to 2.0 count as 3 pixels, so 12 bytes a row pass and 11 do not. In the
	// overflow rows 4 x 2^30 and 65537 x 65536 exceed 32 bits, and a wrapped product would look
	// small enough to pass. The type in the name is the colour space in decimal: 0x2008 is 8200.
	const Case cases[] = {
		{"empty", {}, B_NO_TRANSLATOR, nullptr},
		{"31 bytes", shortHeader, B_NO_TRANSLATOR, nullptr},
		{"wrong magic", HeaderBytes(0, 0, 0, 0, 4, 0x2008, 4, FourCC("bitz")), B_NO_TRANSLATOR,
			nullptr},
		{"RGB32", HeaderBytes(0, 0, 0, 0, 4, 0x0008, 4), B_OK, "Be Bitmap Format, type 8"},
		{"RGBA32", HeaderBytes(0, 0, 0, 0, 4, 0x2008, 4), B_OK, "Be Bitmap Format, type 8200"},
		{"CMAP8 with bad bounds", HeaderBytes(5, 0, 0, 0, 0, 0x0004, 0), B_NO_TRANSLATOR, nullptr},
		{"right < left", HeaderBytes(1, 0, 0, 0, 4, 0x2008, 4), B_ILLEGAL_DATA, nullptr},
		{"bottom < top", HeaderBytes(0, 1, 0, 0, 4, 0x2008, 4), B_ILLEGAL_DATA, nullptr},
		{"NaN bound", HeaderBytes(0, 0, nan, 0, 4, 0x2008, 4), B_ILLEGAL_DATA, nullptr},
		{"infinite bound", HeaderBytes(0, 0, INFINITY, 0, 4, 0x2008, 4), B_ILLEGAL_DATA, nullptr},
		{"1x1 rowBytes 0", HeaderBytes(0, 0, 0, 0, 0, 0x2008, 4), B_ILLEGAL_DATA, nullptr},
		{"1x1 dataSize 3", HeaderBytes(0, 0, 0, 0, 4, 0x2008, 3), B_ILLEGAL_DATA, nullptr},
		{"4x3 minimum", HeaderBytes(0, 0, 3, 2, 16, 0x2008, 48), B_OK,
			"Be Bitmap Format, type 8200"},
		{"4x3 rowBytes 15", HeaderBytes(0, 0, 3, 2, 15, 0x2008, 48), B_ILLEGAL_DATA, nullptr},
		{"4x3 dataSize 47", HeaderBytes(0, 0, 3, 2, 16, 0x2008, 47), B_ILLEGAL_DATA, nullptr},
		{"4x3 padded rows", HeaderBytes(0, 0, 3, 2, 20, 0x2008, 60), B_OK,
			"Be Bitmap Format, type 8200"},
		{"fractional 12", HeaderBytes(0.5f, 0, 2.0f, 0, 12, 0x2008, 12), B_OK,
			"Be Bitmap Format, type 8200"},
		{"fractional 11", HeaderBytes(0.5f, 0, 2.0f, 0, 11, 0x2008, 12), B_ILLEGAL_DATA, nullptr},
		{"4 x W overflows", HeaderBytes(0, 0, 1073741824.0f, 0, 0xFFFFFFFF, 0x2008, 0xFFFFFFFF),
			B_ILLEGAL_DATA, nullptr},
		{"H x rowBytes overflows", HeaderBytes(0, 0, 0, 65536, 65536, 0x2008, 0xFFFFFFFF),
			B_ILLEGAL_DATA, nullptr},
		{"pixels need not follow", HeaderBytes(0, 0, 99, 99, 400, 0x2008, 40000), B_OK,
			"Be Bitmap Format, type 8200"},
		{"with pixels", withPixels, B_OK, "Be Bitmap Format, type 8200"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		TestStream stream(c.bytes);
		stream.Seek(5, SEEK_SET);  // the header is read from 0 wherever the stream was
		translator_info info;
		// The filler makes a stray write visible: after a refusal the whole struct must still
		// equal the copy taken here.
		memset(&info, 0x5A, sizeof(info));
		translator_info before = info;
		EXPECT_EQ(IdentifyBitmapStream(&stream, kBitsRow, &info), c.status);
		if (c.status == B_OK) {
			EXPECT_EQ(info.type, FourCC("bits"));
			EXPECT_EQ(info.group, FourCC("bits"));
			EXPECT_EQ(info.quality, 0.4f);
			EXPECT_EQ(info.capability, 0.6f);
			EXPECT_STREQ(info.name, c.name);
			EXPECT_STREQ(info.MIME, "image/x-be-bitmap");
			// The translator field is left as the caller had it, even on success.
			EXPECT_EQ(info.translator, before.translator);
			// Nothing beyond the header is read.
			EXPECT_EQ(stream.Position(), 32);
		} else {
			EXPECT_EQ(memcmp(&info, &before, sizeof(info)), 0);
		}
	}
}

TEST(BitmapHeader, ReadErrorIsReturnedUnchanged)
{
	TestStream stream(HeaderBytes(0, 0, 0, 0, 4, 0x2008, 4));
	// The same header passes in the table above, so the error can only come from the read. It must
	// not be turned into B_NO_TRANSLATOR.
	stream.FailRead(1, B_IO_ERROR);
	translator_info info{};
	EXPECT_EQ(IdentifyBitmapStream(&stream, kBitsRow, &info), B_IO_ERROR);
}

TEST(BitmapHeader, WrittenHeadersPassTheTest)
{
	// The last size is the largest square whose data size fits 32 bits: 32767 x 32767 x 4 is
	// 4294705156, while 32768 squared times 4 is exactly 2^32.
	const BitmapExtent sizes[] = {{1, 1}, {3, 2}, {100, 50}, {65535, 1}, {32767, 32767}};
	for (const BitmapExtent& size : sizes) {
		TestStream stream;
		ASSERT_EQ(WriteBitmapHeader(&stream, MakeBitmapHeader(size.width, size.height)), B_OK);
		// The header must go out in a single write, not field by field.
		ASSERT_EQ(stream.WriteCount(), 1);
		translator_info info{};
		EXPECT_EQ(IdentifyBitmapStream(&stream, kBitsRow, &info), B_OK) << size.width;
	}
}
