/*
 * Checks the XPM writer from the outside: bitmap streams are built in memory, sent through
 * WriteXPM, and the returned status and text are compared with exact expectations. Most tests go
 * through the Write helper and then cut the colour or pixel lines out of its text; those that
 * count or fail single stream calls set up their own TestStreams. The cases cover the text format,
 * code assignment, transparency, refused or short input, failures of streams and memory, and a
 * round trip through ReadXPM. The tests share the global alphaThreshold and the debug switch, so a
 * test that changes one must put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AlphaThreshold.h"
#include "BitmapHeader.h"
#include "DebugSwitch.h"
#include "TestStream.h"
#include "XpmFormats.h"
#include "XpmReader.h"
#include "XpmTestSupport.h"
#include "XpmWriter.h"

namespace {

struct WriteResult {
	status_t status;
	std::string text;
};

// Each call gets fresh streams. The text is kept on failure too, so a test can tell a refusal that
// wrote nothing from one that stopped halfway. With null settings the threshold comes from
// alphaThreshold.
WriteResult Write(const std::vector<uint8>& bits, BMessage* settings = nullptr,
	XpmAllocator& allocator = HeapXpmAllocator())
{
	TestStream source(bits);
	TestStream destination;
	WriteResult result;
	result.status = WriteXPM(&source, &destination, settings, allocator);
	result.text = destination.Text();
	return result;
}

// The lines of the text between "/* colors */" and "/* pixels */".
std::string ColorLines(const std::string& text)
{
	size_t start = text.find("/* colors */\n");
	size_t end = text.find("/* pixels */\n");
	if (start == std::string::npos || end == std::string::npos)
		return "";
	// Both marker comments are 13 characters long with their newline, so adding 13 lands on the
	// first character after the marker.
	start += 13;
	return text.substr(start, end - start);
}

// Returns all that follows the marker, so the closing "};" line is included; a caller that wants
// only the row must cut it with substr.
std::string PixelLines(const std::string& text)
{
	size_t start = text.find("/* pixels */\n");
	return start == std::string::npos ? "" : text.substr(start + 13);
}

// Opaque red, transparent, opaque black, opaque red.
const std::vector<uint8> kExample
	= BitsStream(2, 2, {0xFFFF0000, 0x00090909, 0xFF000000, 0xFFFF0000});

// Codes follow the sorted pixel values: 0x00090909 has index 0, 0xFF000000 index 1 and 0xFFFF0000
// index 2. Index 2 gives "c" for red, while the blank and the full stop take the place of "a" and
// "b" for transparent and black.
const std::string kExampleText = std::string(kXpmHeader)
	+ "\"2 2 3 1\",\n"
	  "/* colors */\n"
	  "\"  c None\",\n"
	  "\". c #000000\",\n"
	  "\"c c #FF0000\",\n"
	  "/* pixels */\n"
	  "\"c \",\n"
	  "\".c\" \n"
	  "};\n";

// Overwrites only the header at the front and leaves the pixels as they are, so a header can
// contradict the data behind it. bits must hold at least kBitmapHeaderSize bytes, as the copy does
// not grow it.
std::vector<uint8> WithHeader(std::vector<uint8> bits, const BitmapHeader& header)
{
	uint8 bytes[kBitmapHeaderSize];
	EncodeBitmapHeader(header, bytes);
	std::copy(bytes, bytes + sizeof(bytes), bits.begin());
	return bits;
}

// One row of count distinct opaque colours.
std::vector<uint8> DistinctColors(int count)
{
	// Values rise with i, so pixel i also has sorted index i and its code can be worked out by
	// hand. Starting at 1 keeps black out, which would get the full-stop code instead of a letter.
	std::vector<uint32> pixels;
	for (int i = 0; i < count; i++)
		pixels.push_back(0xFF000000u | uint32(i + 1));
	return BitsStream(count, 1, pixels);
}

}  // namespace

TEST(XpmWriter, WorkedExampleByteForByte)
{
	WriteResult result = Write(kExample);
	EXPECT_EQ(result.status, B_OK);
	EXPECT_EQ(result.text, kExampleText);
}

TEST(XpmWriter, OneWritePerLine)
{
	// The header, the values line with its comment, each colour line, the
	// pixels comment, each row and the end, each in one Write; each pass
	// reads the rows one by one.
	TestStream source(kExample);
	TestStream destination;
	ASSERT_EQ(WriteXPM(&source, &destination, nullptr), B_OK);
	std::vector<size_t> writes;
	for (const TestStream::Call& call : destination.CallsOf(TestStream::kWrite))
		writes.push_back(call.size);
	// For example 24 is the 11 characters of the values line plus the 13 of the colours comment,
	// and 12 is the "None" line, shorter than the 15 of a line with a hex colour.
	EXPECT_EQ(writes, (std::vector<size_t>{78, 24, 12, 15, 15, 13, 6, 6, 3}));
	std::vector<size_t> reads;
	for (const TestStream::Call& call : source.CallsOf(TestStream::kRead))
		reads.push_back(call.size);
	// The 32-byte header, then two rows of 2 x 4 bytes, read once to collect the colours and once
	// more to write the pixels.
	EXPECT_EQ(reads, (std::vector<size_t>{32, 8, 8, 8, 8}));
}

TEST(XpmWriter, DiagnosticLines)
{
	setenv("XPM_DEBUG", "1", 1);
	gDebugSwitch.Update();
	std::string printed;
	{
		StdoutCapture capture;
		EXPECT_EQ(Write(kExample).status, B_OK);
		std::vector<uint8> rgb32 = kExample;
		// Bytes 24 to 27 hold the colour space, most significant byte first. Clearing byte 26
		// turns 0x2008 into 0x0008, the 8 in the expected message.
		rgb32[27] = 0x08;
		rgb32[26] = 0x00;
		EXPECT_EQ(Write(rgb32).status, B_NO_TRANSLATOR);
		BitmapHeader reversed = MakeBitmapHeader(2, 2);
		reversed.right = -1;
		EXPECT_EQ(Write(WithHeader(kExample, reversed)).status, B_ILLEGAL_DATA);
		printed = capture.Text();
	}
	unsetenv("XPM_DEBUG");
	gDebugSwitch.ResetForTesting();
	// The header and values line appear among the messages because the debug output repeats them.
	// The exit line carries the status in hex; a refused colour space ends with its own message
	// and has no exit line.
	EXPECT_EQ(printed,
		"XPM Translator - Getting settings\n"
		"XPM Translator - Reading header\n"
		"XPM Translator - Starting translation, threshold 1\n"
		"XPM Translator - Writing color table\n"
			+ std::string(kXpmHeader)
			+ "\"2 2 3 1\",\n/* colors */\n"
			  "XPM Translator - Writing pixel data\n"
			  "XPM Translator - Exiting (00000000)\n"
			  "XPM Translator - Getting settings\n"
			  "XPM Translator - Reading header\n"
			  "XPM Translator - unacceptable color space: 8\n"
			  "XPM Translator - Getting settings\n"
			  "XPM Translator - Reading header\n"
			  "XPM Translator - Exiting (80004801)\n");
}

TEST(XpmWriter, CodeWidthFollowsTheColourCount)
{
	struct Case {
		int colors;
		const char* values;
	};
	// One letter serves 26 colours, two serve 26 x 26 = 676, and the next colour needs a third.
	// The pairs 26/27 and 676/677 sit on both sides of each step.
	const Case cases[] = {
		{1, "\"1 1 1 1\""},
		{26, "\"26 1 26 1\""},
		{27, "\"27 1 27 2\""},
		{676, "\"676 1 676 2\""},
		{677, "\"677 1 677 3\""},
	};
	for (const Case& c : cases) {
		WriteResult result = Write(DistinctColors(c.colors));
		ASSERT_EQ(result.status, B_OK);
		EXPECT_EQ(result.text.substr(kXpmHeaderLength, strlen(c.values)), c.values) << c.colors;
	}
}

TEST(XpmWriter, CodesAreBase26LeastSignificantFirst)
{
	WriteResult result = Write(DistinctColors(30));
	ASSERT_EQ(result.status, B_OK);
	std::string colors = ColorLines(result.text);
	EXPECT_EQ(colors.substr(0, 32), "\"aa c #000001\",\n\"ba c #000002\",\n");
	// 27 = 1 + 1 x 26, so both letters are "b"; its colour is 27 + 1 = 0x1C.
	EXPECT_NE(colors.find("\"bb c #00001C\",\n"), std::string::npos);  // index 27
	EXPECT_EQ(PixelLines(result.text).substr(0, 9), "\"aabacada");
}

TEST(XpmWriter, BlackAndTransparentShareTheirCodes)
{
	// Black at two alphas gives two lines with the full-stop code; every
	// transparent value gets the blank code.
	WriteResult result
		= Write(BitsStream(5, 1, {0xFF000000, 0x80000000, 0x00FF0000, 0x0000FF00, 0xFF0000FF}));
	ASSERT_EQ(result.status, B_OK);
	// Sorted, the values are 0x0000FF00, 0x00FF0000, 0x80000000, 0xFF000000 and 0xFF0000FF. Blue
	// is at index 4 and gets "e": entries with a shared code still use up their index, so the
	// letters before it are not handed out again.
	EXPECT_EQ(ColorLines(result.text),
		"\"  c None\",\n"
		"\"  c None\",\n"
		"\". c #000000\",\n"
		"\". c #000000\",\n"
		"\"e c #0000FF\",\n");
	EXPECT_EQ(PixelLines(result.text), "\"..  e\" \n};\n");
}

TEST(XpmWriter, Threshold)
{
	const std::vector<uint8> bits
		= BitsStream(4, 1, {0x00112233, 0x7F445566, 0x80778899, 0xFFAABBCC});
	struct Case {
		int32 threshold;
		const char* pixels;
	};
	// A pixel is blank when its alpha is below the threshold: at 128, alpha 0x7F (127) goes and
	// 0x80 (128) stays. -1 blanks everything as 256 does, so a negative value does not act like 0.
	const Case cases[] = {
		{1, "\" bcd\" \n"},
		{0, "\"abcd\" \n"},
		{128, "\"  cd\" \n"},
		{255, "\"   d\" \n"},
		{256, "\"    \" \n"},
		{-1, "\"    \" \n"},
	};
	for (const Case& c : cases) {
		BMessage settings;
		settings.AddInt32("threshold", c.threshold);
		WriteResult result = Write(bits, &settings);
		ASSERT_EQ(result.status, B_OK);
		EXPECT_EQ(PixelLines(result.text).substr(0, 8), c.pixels) << c.threshold;
	}
	// The message counts for its call only; alphaThreshold otherwise.
	EXPECT_EQ(alphaThreshold.load(), 1);
	EXPECT_EQ(PixelLines(Write(bits).text).substr(0, 8), "\" bcd\" \n");
	alphaThreshold = 200;
	EXPECT_EQ(PixelLines(Write(bits).text).substr(0, 8), "\"   d\" \n");
	BMessage mistyped;
	mistyped.AddString("threshold", "0");
	// A "threshold" of the wrong type is ignored and the global 200 applies, leaving only alpha
	// 255. Had the string been read as 0, the row would be "abcd".
	EXPECT_EQ(PixelLines(Write(bits, &mistyped).text).substr(0, 8), "\"   d\" \n");
	// Restores the default, since later tests write without settings and count on 1.
	alphaThreshold = 1;
}

TEST(XpmWriter, RefusedHeaders)
{
	BitmapHeader good = MakeBitmapHeader(2, 2);
	struct Case {
		const char* what;
		BitmapHeader header;
		status_t status;
	};
	// Changes a copy of the good header, so each case is wrong in one field only.
	auto with = [&](auto change) {
		BitmapHeader header = good;
		change(header);
		return header;
	};
	// A colour space the writer does not take gives B_NO_TRANSLATOR, while a header that
	// contradicts itself gives B_ILLEGAL_DATA. For 2 x 2 pixels a row needs 8 bytes and the data
	// 16, so rowBytes 7 and dataSize 8 are both too small.
	const Case cases[] = {
		{"B_RGB32", with([](BitmapHeader& h) { h.colorSpace = 0x0008; }), B_NO_TRANSLATOR},
		{"B_CMAP8", with([](BitmapHeader& h) { h.colorSpace = 0x0004; }), B_NO_TRANSLATOR},
		{"rowBytes below 4 * width", with([](BitmapHeader& h) { h.rowBytes = 7; }), B_ILLEGAL_DATA},
		{"reversed bounds", with([](BitmapHeader& h) { h.right = -1; }), B_ILLEGAL_DATA},
		{"NaN bounds", with([](BitmapHeader& h) { h.bottom = __builtin_nanf(""); }),
			B_ILLEGAL_DATA},
		{"dataSize too small", with([](BitmapHeader& h) { h.dataSize = 8; }), B_ILLEGAL_DATA},
	};
	for (const Case& c : cases) {
		WriteResult result = Write(WithHeader(kExample, c.header));
		EXPECT_EQ(result.status, c.status) << c.what;
		EXPECT_TRUE(result.text.empty()) << c.what;
	}
	// Fewer than 32 bytes cannot hold a header, so the input counts as no bitmap at all rather
	// than a damaged one.
	for (size_t length : {0, 1, 31}) {
		std::vector<uint8> bits(kExample.begin(), kExample.begin() + long(length));
		EXPECT_EQ(Write(bits).status, B_NO_TRANSLATOR) << length;
	}
}

TEST(XpmWriter, RowPaddingIsSkipped)
{
	std::vector<uint8> bits = kExample;
	// rowBytes 12: four bytes of padding after each row.
	bits.insert(bits.begin() + 32 + 8, {1, 2, 3, 4});
	bits.insert(bits.end(), {5, 6, 7, 8});
	BitmapHeader header = MakeBitmapHeader(2, 2);
	header.rowBytes = 12;
	// Two rows of 12 bytes, padding included. The text must equal the unpadded example's, so no
	// padding byte may show up as a pixel.
	header.dataSize = 24;
	WriteResult result = Write(WithHeader(bits, header));
	EXPECT_EQ(result.status, B_OK);
	EXPECT_EQ(result.text, kExampleText);
}

TEST(XpmWriter, TruncatedBitmapsAreRefused)
{
	// The stream ends inside the last row, or a header claims a huge image
	// that the stream does not hold: refused before anything is written.
	std::vector<uint8> bits = BitsStream(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
	WriteResult result = Write(bits);
	EXPECT_EQ(result.status, B_ILLEGAL_DATA);
	EXPECT_TRUE(result.text.empty());

	// The header claims 16384 x 16384 x 4 bytes, 1 GiB, over a stream of 48 bytes.
	std::vector<uint8> huge = WithHeader(kExample, MakeBitmapHeader(16384, 16384));
	WriteResult claimed = Write(huge);
	EXPECT_EQ(claimed.status, B_ILLEGAL_DATA);
	EXPECT_TRUE(claimed.text.empty());

	// A fuzzer's find: 11.5 million rows claimed by a 33-byte stream once
	// took seconds of work on rows that were not there.
	const uint8 tall[] = {0x62, 0x69, 0x74, 0x73, 0, 0, 0, 0, 0x2D, 0, 0, 0x2E, 0x23, 0x36, 0x37,
		0x46, 0x4B, 0x30, 0x33, 0, 0, 0, 0, 0x10, 0, 0, 0x20, 0x08, 0xFF, 0, 0, 0xAE, 0x80};
	WriteResult tallResult = Write(std::vector<uint8>(tall, tall + sizeof(tall)));
	EXPECT_EQ(tallResult.status, B_ILLEGAL_DATA);
	EXPECT_TRUE(tallResult.text.empty());

	// With rowBytes 12 the second row lies partly beyond the end of the stream.
	BitmapHeader padded = MakeBitmapHeader(2, 2);
	padded.rowBytes = 12;
	padded.dataSize = 24;
	// The header agrees with itself here; only the stream is short. Row two starts at 32 + 12 = 44
	// and needs 8 bytes, but the stream ends at 48.
	EXPECT_EQ(Write(WithHeader(kExample, padded)).status, B_ILLEGAL_DATA);
}

TEST(XpmWriter, WideRowsAreWrittenInPieces)
{
	// 40000 pixels: more than one piece, same text as one line would give.
	std::vector<uint32> pixels(40000, 0xFF0000FF);
	// A different last pixel shows that the final piece ends up at the end of the row, with
	// nothing lost or repeated.
	pixels[39999] = 0xFF00FF00;
	WriteResult result = Write(BitsStream(40000, 1, pixels));
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(PixelLines(result.text), "\"" + std::string(39999, 'a') + "b\" \n};\n");
}

TEST(XpmWriter, StreamErrors)
{
	TestStream probe(kExample);
	TestStream sink;
	ASSERT_EQ(WriteXPM(&probe, &sink, nullptr), B_OK);
	// The clean run above supplies the number of calls, so each read, and below each write, fails
	// once in its turn.
	for (int n = 1; n <= probe.ReadCount(); n++) {
		TestStream source(kExample);
		source.FailRead(n, B_IO_ERROR);
		TestStream destination;
		EXPECT_EQ(WriteXPM(&source, &destination, nullptr), B_IO_ERROR) << "read " << n;
		if (n <= 3) {  // the header and the collection pass write nothing
			EXPECT_TRUE(destination.Data().empty()) << "read " << n;
		}
	}
	for (int n = 1; n <= sink.WriteCount(); n++) {
		TestStream source(kExample);
		TestStream destination;
		destination.FailWrite(n, B_IO_ERROR);
		EXPECT_EQ(WriteXPM(&source, &destination, nullptr), B_IO_ERROR) << "write " << n;
		// Only a failure of the first write leaves the destination empty; after a later one, the
		// lines already written remain.
		if (n == 1) {
			EXPECT_TRUE(destination.Data().empty());
		}
	}
}

TEST(XpmWriter, AllocationFailures)
{
	const std::vector<uint8> bits = DistinctColors(3000);
	// With 0 nothing fails and the allocations are only counted; with n the nth one fails.
	FailingAllocator counter(0);
	ASSERT_EQ(Write(bits, nullptr, counter).status, B_OK);
	ASSERT_GT(counter.Count(), 4);
	for (int n = 1; n <= counter.Count(); n++) {
		FailingAllocator allocator(n);
		WriteResult result = Write(bits, nullptr, allocator);
		EXPECT_EQ(result.status, B_NO_MEMORY) << "allocation " << n;
	}
}

TEST(XpmWriter, ReadsBackThroughTheReader)
{
	std::vector<uint32> pixels;
	// The multiplier is odd, so the products modulo 2^32 are all different: 3072 colours, which
	// need three-letter codes, with varied alpha.
	for (uint32 i = 0; i < 64 * 48; i++)
		pixels.push_back((i * 2654435761u) & 0xFFFFFFFFu);
	WriteResult result = Write(BitsStream(64, 48, pixels));
	ASSERT_EQ(result.status, B_OK);
	TestStream text = TestStream::FromString(result.text);
	TestStream bits;
	ASSERT_EQ(ReadXPM(&text, &bits, nullptr), B_OK);
	Pixels back = DecodeBits(bits.Data());
	ASSERT_EQ(back.argb.size(), pixels.size());
	for (size_t i = 0; i < pixels.size(); i++) {
		// The text keeps no partial alpha. With the default threshold of 1, alpha 0 comes back as
		// transparent white and any other alpha as fully opaque.
		uint32 expected = (pixels[i] >> 24) < 1 ? 0x00FFFFFFu : (pixels[i] | 0xFF000000u);
		ASSERT_EQ(back.argb[i], expected) << i;
	}
}
