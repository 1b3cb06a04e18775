/*
 * Exercises ReadXPM on test streams: XPM text goes in, a bitmap stream comes out, and the tests
 * check the status, the bytes written and often the decoded pixels. The reader works front to
 * back, so the amount of output tells how far it came: nothing before a valid values line, then a
 * 32-byte header, then the finished rows. Many expectations rest on that order. An allocator that
 * counts and can fail requests, and streams that can fail or shorten calls, drive the resource and
 * error paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DebugSwitch.h"
#include "TestStream.h"
#include "XpmReader.h"
#include "XpmTestSupport.h"

namespace {

struct ReadResult {
	status_t status;
	std::vector<uint8> output;
	Pixels pixels;
};

ReadResult Read(const std::string& text, XpmAllocator& allocator = HeapXpmAllocator())
{
	TestStream source = TestStream::FromString(text);
	TestStream destination;
	ReadResult result;
	result.status = ReadXPM(&source, &destination, nullptr, allocator);
	result.output = destination.Data();
	result.pixels = DecodeBits(result.output);
	return result;
}

// The 2 x 2 image with a red and a transparent colour.
const std::string kTwoByTwo = XpmText("2 2 2 1", {"a c #FF0000", "b c None"}, {"ab", "ba"});

// Holds the diagnostic switch on for a scope. The destructor undoes both steps, also when a failed
// ASSERT leaves the test early, so the tests that follow do not inherit the setting.
class DebugOn {
public:
	DebugOn()
	{
		setenv("XPM_DEBUG", "", 1);
		gDebugSwitch.Update();
	}
	~DebugOn()
	{
		unsetenv("XPM_DEBUG");
		gDebugSwitch.ResetForTesting();
	}
};

}  // namespace

TEST(XpmReader, TwoByTwoByteForByte)
{
	ReadResult result = Read(kTwoByTwo);
	ASSERT_EQ(result.status, B_OK);
	// Comparing raw bytes pins the header layout and the byte order of the pixels, which a
	// comparison of decoded pixels would leave to the helper. 32 header bytes and 2 x 2 pixels of
	// 4 bytes make 48.
	const std::vector<uint8> expected = {0x62, 0x69, 0x74, 0x73, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80,
		0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 8, 0, 0, 0x20, 0x08, 0, 0, 0, 16, 0x00, 0x00, 0xFF, 0xFF,
		0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF};
	EXPECT_EQ(result.output, expected);
}

TEST(XpmReader, DiagnosticLines)
{
	DebugOn debug;
	std::string printed;
	{
		StdoutCapture capture;
		EXPECT_EQ(Read(kTwoByTwo).status, B_OK);
		// The bad colour is met in the colour table, after the header step and before any row, so
		// no scanlines line is printed for it. The next text ends at the same stage and its lines
		// differ only in entry count and status.
		EXPECT_EQ(Read(XpmText("2 2 2 1", {"a c #FF00", "b c None"}, {})).status, B_ILLEGAL_DATA);
		EXPECT_EQ(Read("/* XPM */ {\"1 1 1 1\"").status, B_ERROR);
		printed = capture.Text();
	}
	EXPECT_EQ(printed,
		"XPM Translator - Trying to read\n"
		"XPM Translator - Trying to write header\n"
		"XPM Translator - Reading color table (2 entries)\n"
		"XPM Translator - Trying to write scanlines\n"
		"XPM Translator - done: 00000000\n"
		"XPM Translator - Trying to read\n"
		"XPM Translator - Trying to write header\n"
		"XPM Translator - Reading color table (2 entries)\n"
		"XPM Translator - done: 80004801\n"
		"XPM Translator - Trying to read\n"
		"XPM Translator - Trying to write header\n"
		"XPM Translator - Reading color table (1 entries)\n"
		"XPM Translator - done: FFFFFFFF\n");
}

TEST(XpmReader, ValuesLine)
{
	struct Case {
		const char* values;
		status_t status;
	};
	// Width and height run from 1 to 65535, colours from 1 to 16777216 and characters per pixel
	// from 1 to 6; 0, 65536, 16777217 and 7 sit one step outside. 4294967297 is 2^32 + 1, which
	// cut to 32 bits would read as a valid 1.
	const Case cases[] = {
		{"1 1 1 1", B_OK},
		{"1 1 1 1 0 0", B_OK},  // hotspot
		{"1 1 1 1 XPMEXT", B_OK},
		{"  1\t1 1  1", B_OK},
		{"1 1 1 7", B_ILLEGAL_DATA},
		{"1 1 1 0", B_ILLEGAL_DATA},
		{"0 1 1 1", B_ILLEGAL_DATA},
		{"65536 1 1 1", B_ILLEGAL_DATA},
		{"1 0 1 1", B_ILLEGAL_DATA},
		{"1 65536 1 1", B_ILLEGAL_DATA},
		{"1 1 0 1", B_ILLEGAL_DATA},
		{"1 1 16777217 1", B_ILLEGAL_DATA},
		{"1 1 -1 1", B_ILLEGAL_DATA},
		{"1 1 1", B_ILLEGAL_DATA},
		{"1 1 x 1", B_ILLEGAL_DATA},
		{"", B_ILLEGAL_DATA},
		// Numbers beyond 32 bits do not wrap into the limits.
		{"4294967297 1 1 1", B_ILLEGAL_DATA},
		{"99999999999999999999999 1 1 1", B_ILLEGAL_DATA},
		{"1 1 1 4294967297", B_ILLEGAL_DATA},
	};
	for (const Case& c : cases) {
		ReadResult result = Read(XpmText(c.values, {"a c red"}, {"a"}));
		EXPECT_EQ(result.status, c.status) << c.values;
		if (c.status != B_OK) {
			EXPECT_TRUE(result.output.empty()) << c.values;
		}
	}
	ReadResult hotspot
		= Read(XpmText("16 16 4 1 0 0", {"a c red", "b c blue", "c c None", "d c black"},
			std::vector<std::string>(16, "abcdabcdabcdabcd")));
	ASSERT_EQ(hotspot.status, B_OK);
	EXPECT_EQ(hotspot.pixels.width, 16);
	EXPECT_EQ(hotspot.pixels.height, 16);
}

TEST(XpmReader, SignatureMustOpenTheStream)
{
	EXPECT_EQ(Read("/* XPM*/\n" + kTwoByTwo.substr(9)).status, B_ILLEGAL_DATA);
	EXPECT_EQ(Read("\n" + kTwoByTwo).status, B_ILLEGAL_DATA);
	EXPECT_EQ(Read("/* XP").status, B_ILLEGAL_DATA);
	EXPECT_EQ(Read("").status, B_ILLEGAL_DATA);

	// Positioned after the signature, the reader sees no signature.
	TestStream source = TestStream::FromString(kTwoByTwo);
	source.Seek(9, SEEK_SET);
	TestStream destination;
	EXPECT_EQ(ReadXPM(&source, &destination, nullptr), B_ILLEGAL_DATA);
	EXPECT_TRUE(destination.Data().empty());
}

TEST(XpmReader, TheLargestImagesDoNotFitTheHeader)
{
	// 4 * 65535 * 65535 and 4 * 32768 * 32768 need more than 32 bits.
	for (const char* values : {"65535 65535 1 1", "32768 32768 1 1"}) {
		// 4 * 32768 * 32768 is 4294967296, one more than the largest 32-bit number. The check
		// comes before the first write, hence the empty output.
		ReadResult result = Read(XpmText(values, {"a c red"}, {"a"}));
		EXPECT_EQ(result.status, B_NO_MEMORY) << values;
		EXPECT_TRUE(result.output.empty()) << values;
	}
	// Just below the limit the header is written; the text then ends.
	ReadResult fits = Read(XpmText("32767 32768 1 1", {"a c red"}, {}));
	EXPECT_EQ(fits.status, B_ERROR);
	EXPECT_EQ(fits.output.size(), 32u);
}

TEST(XpmReader, EndOfTextWhereAStringIsNeeded)
{
	struct Case {
		std::string text;
		size_t written;
	};
	// The written count follows from the order of work: 0 until the values string is complete, 32
	// once the header is out, and 8 more for each finished row of two 4-byte pixels. Rows are
	// written one by one, so an early end keeps those before it.
	const Case cases[] = {
		{"/* XPM */", 0},
		{"/* XPM */ static char *x[] = {", 0},
		{"/* XPM */ {\"2 2 2 1", 0},  // unterminated
		{"/* XPM */ {\"2 2 2 1\", \"a c red\"", 32},  // colour table short
		{XpmText("2 2 2 1", {"a c red", "b c blue"}, {}), 32},  // no rows
		{XpmText("2 2 2 1", {"a c red", "b c blue"}, {"ab"}), 32 + 8},  // one row
		{XpmText("2 2 2 1", {"a c red", "b c blue"}, {"ab", "ba"}).substr(0, 70), 32},
		{"/* XPM */ /* a comment that never ends", 0},
	};
	for (const Case& c : cases) {
		ReadResult result = Read(c.text);
		EXPECT_EQ(result.status, B_ERROR) << c.text;
		EXPECT_EQ(result.output.size(), c.written) << c.text;
	}
}

TEST(XpmReader, RowsThatDoNotMatchTheirWidth)
{
	// Shorter rows keep what the row buffer held; a code that matches
	// nothing stops its row; longer rows are cut.
	ReadResult result = Read(XpmText("3 4 2 1", {"r c #FF0000", "g c #00FF00"},
		{"rgx", "g", "gggggggggggggggggggggggggggggggg", "?rg"}));
	ASSERT_EQ(result.status, B_OK);
	// The row buffer starts as zeros and is reused. Row 1 stops at x and leaves pixel 3 zero; row
	// 2 replaces only pixel 1 and inherits the rest; row 3 is cut to three pixels; row 4 stops at
	// ? before its first pixel and repeats row 3 whole.
	EXPECT_EQ(Describe(result.pixels),
		"FFFF0000 FF00FF00 00000000\n"
		"FF00FF00 FF00FF00 00000000\n"
		"FF00FF00 FF00FF00 FF00FF00\n"
		"FF00FF00 FF00FF00 FF00FF00\n");
}

TEST(XpmReader, CodesOfSeveralCharacters)
{
	// cpp 6, with a duplicate code (the first one wins), codes with blanks
	// and bytes above 127, and a code that differs only in its last byte.
	ReadResult result = Read(XpmText("3 2 4 6",
		{"abcdef c #010203", "abcdeg c #040506", "abcdef c #FFFFFF", "  \xE9\xFF  c None"},
		{"abcdefabcdeg  \xE9\xFF  ", "abcdegabcdefabcdef"}));
	ASSERT_EQ(result.status, B_OK);
	// The fourth colour's code is its first six characters, trailing blanks included, so its c key
	// follows directly and the blanks must not be trimmed.
	EXPECT_EQ(Describe(result.pixels),
		"FF010203 FF040506 00FFFFFF\n"
		"FF040506 FF010203 FF010203\n");

	// A row that ends inside a code leaves the pixel unwritten.
	ReadResult cut = Read(XpmText("2 1 1 3", {"abc c #0A0B0C"}, {"abcab"}));
	ASSERT_EQ(cut.status, B_OK);
	EXPECT_EQ(Describe(cut.pixels), "FF0A0B0C 00000000\n");
}

TEST(XpmReader, FirstEqualCodeWinsForEveryCodeWidth)
{
	for (int cpp = 1; cpp <= 6; cpp++) {
		std::string code(size_t(cpp), 'q');
		std::string other(size_t(cpp), 'w');
		ReadResult result = Read(XpmText("2 1 3 " + std::to_string(cpp),
			{code + " c #112233", other + " c #445566", code + " c #778899"}, {code + other}));
		ASSERT_EQ(result.status, B_OK) << cpp;
		EXPECT_EQ(Describe(result.pixels), "FF112233 FF445566\n") << cpp;
	}
}

TEST(XpmReader, ManyColoursAreFoundDirectly)
{
	// 4096 colours of cpp 2 and 2000 of cpp 3; every pixel finds its own.
	for (int cpp : {2, 3}) {
		int count = cpp == 2 ? 4096 : 2000;
		std::vector<std::string> colors;
		std::string row;
		for (int i = 0; i < count; i++) {
			// Writes i as base-64 digits from '0' to 'o', lowest first: with two characters 64
			// becomes "01" and 65 becomes "11". 4096 = 64 * 64 uses up every such code. The range
			// holds no quote, which would end the string.
			std::string code;
			for (int k = 0, rest = i; k < cpp; k++, rest /= 64)
				code += char('0' + rest % 64);
			char color[32];
			snprintf(color, sizeof(color), " c #%06X", unsigned(i * 97));
			colors.push_back(code + color);
			row += code;
		}
		ReadResult result = Read(XpmText(std::to_string(count) + " 1 " + std::to_string(count) + " "
				+ std::to_string(cpp),
			colors, {row}));
		ASSERT_EQ(result.status, B_OK) << cpp;
		for (int i = 0; i < count; i++)
			ASSERT_EQ(result.pixels.argb[size_t(i)], 0xFF000000u | uint32(i * 97)) << i;
	}
}

TEST(XpmReader, StringsLongerThanTheBufferAreReadWhole)
{
	std::string row(5000, 'a');
	row[4999] = 'b';
	ReadResult result = Read(XpmText("5000 1 2 1", {"a c #010101", "b c #020202"}, {row}));
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(result.pixels.argb[0], 0xFF010101u);
	EXPECT_EQ(result.pixels.argb[4999], 0xFF020202u);

	// In a one-pixel image the text buffer is the largest block: it doubled
	// from 10 bytes to 5120 (plus its terminator), enough for the string.
	FailingAllocator allocator(0);
	ReadResult narrow = Read(XpmText("1 1 1 1", {"a c #010101"}, {row}), allocator);
	ASSERT_EQ(narrow.status, B_OK);
	EXPECT_EQ(allocator.Largest(), 5121u);
}

// In the first text the word in the comment is taken as the values string and refused. In the
// second the row ends at the quote behind the backslash; the backslash matches no code, so the
// second pixel stays zero.
TEST(XpmReader, QuotesAndNulBytes)
{
	// A quote in a comment opens a string; nothing escapes a quote.
	EXPECT_EQ(Read("/* XPM */\n/* \"quoted\" */\n{\"1 1 1 1\", \"a c red\", \"a\"}").status,
		B_ILLEGAL_DATA);
	ReadResult escaped = Read("/* XPM */ {\"2 1 1 1\", \"a c #0000FF\", \"a\\\"a\"}");
	ASSERT_EQ(escaped.status, B_OK);
	EXPECT_EQ(Describe(escaped.pixels), "FF0000FF 00000000\n");

	// A NUL byte ends a string's text; bytes outside strings are skipped.
	std::string text("/* XPM */\0\0 {\"2 1 1 1\", \"a c blue\0junk\", \"a\0a\"}", 48);
	// The explicit length carries the text past its NUL bytes; built from the literal alone it
	// would stop after the signature.
	ReadResult nul = Read(text);
	ASSERT_EQ(nul.status, B_OK);
	EXPECT_EQ(Describe(nul.pixels), "FF0000FF 00000000\n");
}

TEST(XpmReader, ClaimedColoursCostNothingUntilTheyArrive)
{
	FailingAllocator allocator(0);
	ReadResult result = Read(XpmText("1 1 16777216 1", {"a c red"}, {}), allocator);
	EXPECT_EQ(result.status, B_ERROR);
	EXPECT_EQ(result.output.size(), 32u);
	EXPECT_LT(allocator.Largest(), size_t(4096));

	FailingAllocator wide(0);
	// A row of 16384 pixels would take 65536 bytes, so the bound also shows that no row buffer is
	// requested before the colour table is complete.
	ReadResult huge = Read(XpmText("16384 16384 16777216 6", {"abcdef c red"}, {}), wide);
	EXPECT_EQ(huge.status, B_ERROR);
	EXPECT_LT(wide.Largest(), size_t(4096));
}

TEST(XpmReader, AllocationFailures)
{
	const std::string text = XpmText("3 2 70 3",
		[] {
			std::vector<std::string> colors;
			for (int i = 0; i < 70; i++)
				colors.push_back(std::to_string(100 + i) + " c #0000" + std::to_string(10 + i));
			return colors;
		}(),
		{"100101102", "169168167"});
	// A first run with 0, which fails no request, counts the allocations; the loop then makes each
	// of them fail in turn, numbered from 1.
	FailingAllocator counter(0);
	ASSERT_EQ(Read(text, counter).status, B_OK);
	ASSERT_GT(counter.Count(), 3);
	for (int n = 1; n <= counter.Count(); n++) {
		FailingAllocator allocator(n);
		EXPECT_EQ(Read(text, allocator).status, B_NO_MEMORY) << "allocation " << n;
	}
}

TEST(XpmReader, StreamErrors)
{
	// A read error at any read is returned; a write error too, with what was
	// written before it kept.
	TestStream probe = TestStream::FromString(kTwoByTwo);
	TestStream sink;
	ASSERT_EQ(ReadXPM(&probe, &sink, nullptr), B_OK);
	for (int n = 1; n <= probe.ReadCount(); n++) {
		TestStream source = TestStream::FromString(kTwoByTwo);
		source.FailRead(n, B_IO_ERROR);
		TestStream destination;
		EXPECT_EQ(ReadXPM(&source, &destination, nullptr), B_IO_ERROR) << "read " << n;
	}
	for (int n = 1; n <= 3; n++) {
		TestStream source = TestStream::FromString(kTwoByTwo);
		TestStream destination;
		destination.FailWrite(n, B_IO_ERROR);
		EXPECT_EQ(ReadXPM(&source, &destination, nullptr), B_IO_ERROR) << "write " << n;
		// Write 1 is the header and writes 2 and 3 are the rows, so a failure keeps 0, 32 or 40
		// bytes. The first needs its own branch because size_t(n - 2) would wrap.
		EXPECT_EQ(destination.Data().size(), n == 1 ? 0u : 32u + 8 * size_t(n - 2));
	}
}

TEST(XpmReader, ShortReadsAreNotTheEnd)
{
	TestStream source = TestStream::FromString(kTwoByTwo);
	source.LimitReads(9);  // the signature needs its 9 bytes in one read
	TestStream destination;
	EXPECT_EQ(ReadXPM(&source, &destination, nullptr), B_OK);
	EXPECT_EQ(destination.Data(), Read(kTwoByTwo).output);
}

TEST(XpmReader, TruncatedAtEveryOffset)
{
	for (size_t length = 0; length < kTwoByTwo.size(); length++) {
		ReadResult result = Read(kTwoByTwo.substr(0, length));
		// The status is not tied to the offset: a cut inside the signature gives B_ILLEGAL_DATA, a
		// missing string B_ERROR, and B_OK is allowed for a cut behind the last row.
		EXPECT_TRUE(
			result.status == B_ERROR || result.status == B_ILLEGAL_DATA || result.status == B_OK)
			<< length;
	}
}
