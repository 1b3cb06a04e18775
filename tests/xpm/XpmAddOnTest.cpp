// The XPM add-on as a host drives it: Identify with its diagnostics, and
// Translate in both directions through the loaded module and through
// transkit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BitmapHeader.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "XpmTestSupport.h"

namespace {

constexpr uint32 kXpm = FourCC("XPM ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kGif = FourCC("GIF ");

// A red and transparent chequerboard: a is red, b is None, and the second row swaps them.
const std::string kTwoByTwo = XpmText("2 2 2 1", {"a c #FF0000", "b c None"}, {"ab", "ba"});

// What one identification gave back, including the text the add-on printed to standard output.
struct IdentifyResult {
	status_t status;
	translator_info info;
	std::string printed;
};

IdentifyResult Identify(LoadedAddOn& addOn, const std::vector<uint8>& bytes, uint32 outType)
{
	TestStream source(bytes);
	IdentifyResult result;
	// Fills info with a non-zero pattern, so a field the add-on does not set cannot pass for a
	// zeroed one.
	memset(&result.info, 0xAB, sizeof(result.info));
	// Has to exist before the call, or the diagnostics would go to the real standard output.
	StdoutCapture capture;
	result.status = addOn.Identify(&source, nullptr, nullptr, &result.info, outType);
	result.printed = capture.Text();
	return result;
}

std::vector<uint8> Bytes(const std::string& text)
{
	return std::vector<uint8>(text.begin(), text.end());
}

}  // namespace

TEST(XpmAddOn, IdentifyWithDiagnostics)
{
	// Set before the add-on is loaded and first used, so that the first identification already
	// prints.
	setenv("XPM_DEBUG", "", 1);
	LoadedAddOn addOn("Sorrel");
	ASSERT_TRUE(addOn.IsLoaded());
	// The colour space is a big-endian number ending at byte 27. BitsStream writes 8200, which is
	// 0x2008, so clearing byte 26 and keeping 8 in byte 27 gives 8; the next variant puts 4 there.
	std::vector<uint8> rgb32 = BitsStream(2, 1, {0, 0});
	rgb32[26] = 0;
	rgb32[27] = 8;
	std::vector<uint8> cmap8 = rgb32;
	cmap8[27] = 4;
	std::vector<uint8> reversed = BitsStream(2, 1, {0, 0});
	// Two pixels across put the right edge at 1.0, stored as 3F 80 00 00. BF in the first byte
	// sets the sign, so right lies left of the left edge.
	reversed[12] = 0xBF;  // right -1.0

	// One input with its expected status and exact output; name is null where identification fails
	// and info is not examined.
	struct Case {
		const char* what;
		std::vector<uint8> bytes;
		uint32 outType;
		status_t status;
		const char* printed;
		const char* name;
	};
	// The printed text shows how far each input gets. An unsupported output type is turned down
	// before the signature is looked at, input shorter than the signature ends after the first
	// line, and reversed bounds end before the colour space is judged.
	const Case cases[] = {
		{"xpm", Bytes("/* XPM */ garbage"), 0, B_OK,
			"XPM Translator - Trying to ID\nXPM Translator - It's an XPM.\n", "XPM image"},
		{"xpm for bits", Bytes("/* XPM */"), kBits, B_OK,
			"XPM Translator - Trying to ID\nXPM Translator - It's an XPM.\n", "XPM image"},
		{"gif wanted", Bytes(kTwoByTwo), kGif, B_NO_TRANSLATOR,
			"XPM Translator - Trying to ID\nXPM Translator -  FIG requested; can't\n", nullptr},
		{"no inner blanks", Bytes("/*XPM*/ and more"), kXpm, B_NO_TRANSLATOR,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n", nullptr},
		{"blank line first", Bytes("\n" + kTwoByTwo), 0, B_NO_TRANSLATOR,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n", nullptr},
		{"short", Bytes("/* XPM"), 0, B_NO_TRANSLATOR, "XPM Translator - Trying to ID\n", nullptr},
		{"bits rgba32", BitsStream(2, 1, {0, 0}), 0, B_OK,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
			"XPM Translator - we'll export\nXPM Translator - ready to export\n",
			"Be Bitmap Format, type 8200"},
		{"bits rgb32", rgb32, kXpm, B_OK,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
			"XPM Translator - we'll export\nXPM Translator - ready to export\n",
			"Be Bitmap Format, type 8"},
		{"bits cmap8", cmap8, 0, B_NO_TRANSLATOR,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
			"XPM Translator - we'll export\nXPM Translator - unacceptable color space: 4\n",
			nullptr},
		{"bits reversed", reversed, 0, B_ILLEGAL_DATA,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
			"XPM Translator - we'll export\n",
			nullptr},
	};
	for (const Case& c : cases) {
		IdentifyResult result = Identify(addOn, c.bytes, c.outType);
		EXPECT_EQ(result.status, c.status) << c.what;
		EXPECT_EQ(result.printed, c.printed) << c.what;
		if (c.name != nullptr) {
			EXPECT_STREQ(result.info.name, c.name) << c.what;
			EXPECT_EQ(result.info.group, kBits) << c.what;
		}
	}
	unsetenv("XPM_DEBUG");
	// Diagnostics go on after the variable is gone.
	EXPECT_EQ(Identify(addOn, Bytes("/* XPM */"), 0).printed,
		"XPM Translator - Trying to ID\nXPM Translator - It's an XPM.\n");
}

TEST(XpmAddOn, TranslateBothWays)
{
	LoadedAddOn addOn("Sorrel");
	ASSERT_TRUE(addOn.IsLoaded());
	translator_info xpm{};
	xpm.type = kXpm;
	TestStream text = TestStream::FromString(kTwoByTwo);
	TestStream bits;
	ASSERT_EQ(addOn.Translate(&text, &xpm, nullptr, kBits, &bits), B_OK);
	Pixels pixels = DecodeBits(bits.Data());
	// Describe gives one line of ARGB values per row. None reads as 00FFFFFF, white with alpha 0.
	EXPECT_EQ(Describe(pixels), "FFFF0000 00FFFFFF\n00FFFFFF FFFF0000\n");

	translator_info bitmap{};
	bitmap.type = kBits;
	TestStream back;
	BMessage settings;
	// With threshold 1 only alpha 0 becomes None; the opaque red stays a colour.
	settings.AddInt32("threshold", 1);
	ASSERT_EQ(addOn.Translate(&bits, &bitmap, &settings, kXpm, &back), B_OK);
	// The writer assigns its own codes, a blank for None and b for red, so the text differs from
	// kTwoByTwo although the pixels are the same.
	EXPECT_EQ(back.Text(),
		std::string("/* XPM */\nstatic char *image[] = {\n"
					"/* width height ncolors chars_per_pixel */\n\"2 2 2 1\",\n/* colors */\n"
					"\"  c None\",\n\"b c #FF0000\",\n/* pixels */\n\"b \",\n\" b\" \n};\n"));

	// Routes that do not exist, and the copy for equal types.
	TestStream again = TestStream::FromString(kTwoByTwo);
	// Shared by all the refused calls, so one check at the end shows that none of them wrote
	// anything.
	TestStream sink;
	EXPECT_EQ(addOn.Translate(&again, &xpm, nullptr, kGif, &sink), B_NO_TRANSLATOR);
	EXPECT_EQ(addOn.Translate(&again, &xpm, nullptr, 0, &sink), B_NO_TRANSLATOR);
	TestStream bitsAsXpm = TestStream::FromString(kTwoByTwo);
	// The text is a valid XPM but info calls it a GIF: the add-on goes by the type in info and
	// refuses.
	translator_info gif{};
	gif.type = kGif;
	EXPECT_EQ(addOn.Translate(&bitsAsXpm, &gif, nullptr, kXpm, &sink), B_NO_TRANSLATOR);
	EXPECT_TRUE(sink.Data().empty());
	TestStream copy;
	// The same source went through two refused calls before this, and the copy must still hold the
	// entire text.
	EXPECT_EQ(addOn.Translate(&again, &xpm, nullptr, kXpm, &copy), B_OK);
	EXPECT_EQ(copy.Text(), kTwoByTwo);
}

// Takes each sample to bits, back to XPM and to bits again. The XPM text may change on the way, so
// decoded pixels are compared; they survive exactly because a colour read from XPM is either
// opaque or None.
TEST(XpmAddOn, TranskitConvertsSamples)
{
	std::string dir = MakeTempDir("xpm-host");
	ASSERT_FALSE(dir.empty());
	for (const char* sample : {"xpm-named-colors.xpm", "xpm-cpp2.xpm", "xpm-transparency.xpm"}) {
		std::string bits = dir + "/" + sample + ".bits";
		CommandResult toBits = RunTranskit(
			{"translate", "--to", "bits", SourcePath(std::string("samples/") + sample), bits});
		ASSERT_EQ(toBits.exitCode, 0) << sample << ": " << toBits.err;
		Pixels read = DecodeBits(ReadFileBytes(bits));
		EXPECT_GT(read.width, 0) << sample;

		std::string xpm = dir + "/" + sample;
		CommandResult toXpm = RunTranskit({"translate", "--to", "xpm", bits, xpm});
		ASSERT_EQ(toXpm.exitCode, 0) << sample << ": " << toXpm.err;
		std::string again = dir + "/again.bits";
		ASSERT_EQ(RunTranskit({"translate", "--to", "bits", xpm, again}).exitCode, 0);
		EXPECT_EQ(DecodeBits(ReadFileBytes(again)), read) << sample;
	}
	// Feeds a broken image through standard input, with --from so that identification is skipped
	// and the translation itself has to fail. The header claims one colour of seven characters per
	// pixel, and neither a colour line nor a pixel line follows.
	CommandResult bad
		= RunTranskit({"translate", "--from", "XPM ", "--to", "bits", "-", dir + "/bad.bits"},
			"/* XPM */ {\"1 1 1 7\"}");
	EXPECT_NE(bad.exitCode, 0);
}
