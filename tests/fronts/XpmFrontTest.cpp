// The XPM add-on's Identify with its diagnostics, and Translate routing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "FrontFixtures.h"
#include "TestFiles.h"
#include "TestStream.h"

namespace {

constexpr uint32 kXpm = FourCC("XPM "), kBits = FourCC("bits");

class XpmFront : public testing::Test {
protected:
	void SetUp() override
	{
		// A variable inherited from the caller's environment would make the add-on print in tests
		// that expect silence.
		unsetenv("XPM_DEBUG");
		ASSERT_TRUE(fSorrel.IsLoaded());
	}

	// Identifies bytes and returns what the add-on printed.
	std::string IdentifyPrinting(const std::string& bytes, uint32 outType, status_t* status,
		translator_info* info)
	{
		TestStream stream = TestStream::FromString(bytes);
		testing::internal::CaptureStdout();
		*status = fSorrel.Identify(&stream, nullptr, nullptr, info, outType);
		// Output may still sit in the stdio buffer, so it is flushed before the capture is read
		// back.
		fflush(stdout);
		return testing::internal::GetCapturedStdout();
	}

	// googletest builds a new fixture object for each test, so the add-on is loaded before SetUp
	// checks it.
	LoadedAddOn fSorrel{"Sorrel"};
};

const char kSignature[] = "/* XPM */";

}  // namespace

TEST_F(XpmFront, SignatureVariants)
{
	struct Case {
		std::string bytes;
		status_t status;
	};
	const Case cases[] = {
		{kSignature, B_OK},
		{std::string(kSignature) + " anything at all", B_OK},
		{"/*XPM*/ static", B_NO_TRANSLATOR},
		{"/* xpm */ xx", B_NO_TRANSLATOR},
		{"\n/* XPM */", B_NO_TRANSLATOR},
		{"\xEF\xBB\xBF/* XPM */", B_NO_TRANSLATOR},
		{"/* XPM *", B_NO_TRANSLATOR},
		{"", B_NO_TRANSLATOR},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.bytes);
		// The verdict on the signature must not depend on which of these outputs is wanted.
		for (uint32 outType : {uint32(0), kBits, kXpm}) {
			translator_info info{};
			status_t status;
			IdentifyPrinting(c.bytes, outType, &status, &info);
			EXPECT_EQ(status, c.status);
			if (status == B_OK) {
				EXPECT_EQ(info.type, kXpm);
				EXPECT_EQ(info.group, kBits);
				EXPECT_EQ(info.quality, 1.0f);
				EXPECT_EQ(info.capability, 1.0f);
				EXPECT_STREQ(info.name, "XPM image");
				EXPECT_STREQ(info.MIME, "image/x-xpm");
			}
		}
	}
}

TEST_F(XpmFront, DiagnosticLines)
{
	std::string rgb32 = BitmapHeaderBytes(0, 0, 0, 0, 4, 0x0008, 4);
	std::string cmap8 = BitmapHeaderBytes(0, 0, 0, 0, 4, 0x0004, 4);
	// The left edge, 2, lies beyond the right edge, 0.
	std::string reversed = BitmapHeaderBytes(2, 0, 0, 0, 4, 0x2008, 4);
	struct Case {
		std::string bytes;
		uint32 outType;
		status_t status;
		const char* printed;
	};
	// The printed lines trace the order of the tests: signature first, then the bitmap header,
	// then its colour space. The reversed bitmap therefore stops before any colour space message.
	// The wanted type "GIF " is printed last character first, as " FIG", which is why two blanks
	// stand before it.
	const Case cases[] = {
		{kSignature, 0, B_OK, "XPM Translator - Trying to ID\nXPM Translator - It's an XPM.\n"},
		{kSignature, FourCC("GIF "), B_NO_TRANSLATOR,
			"XPM Translator - Trying to ID\nXPM Translator -  FIG requested; can't\n"},
		{rgb32, 0, B_OK,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
			"XPM Translator - we'll export\nXPM Translator - ready to export\n"},
		{cmap8, kXpm, B_NO_TRANSLATOR,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
			"XPM Translator - we'll export\nXPM Translator - unacceptable color space: 4\n"},
		{reversed, kBits, B_ILLEGAL_DATA,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
			"XPM Translator - we'll export\n"},
		// Fewer than 9 bytes: no "not a XPM" line, and no message for the bitmap test.
		{"short", 0, B_NO_TRANSLATOR, "XPM Translator - Trying to ID\n"},
		{"123456789 but not a bitmap header", 0, B_NO_TRANSLATOR,
			"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"},
	};
	setenv("XPM_DEBUG", "1", 1);
	for (const Case& c : cases) {
		translator_info info{};
		status_t status;
		// This call also fills status, so it has to come before the check of status.
		EXPECT_EQ(IdentifyPrinting(c.bytes, c.outType, &status, &info), c.printed);
		EXPECT_EQ(status, c.status);
	}
	// The switch stays on once seen.
	unsetenv("XPM_DEBUG");
	translator_info info{};
	status_t status;
	EXPECT_EQ(IdentifyPrinting(rgb32, 0, &status, &info),
		"XPM Translator - Trying to ID\nXPM Translator - not a XPM\n"
		"XPM Translator - we'll export\nXPM Translator - ready to export\n");
	// The colour space 0x0008 appears in the name as a decimal number.
	EXPECT_STREQ(info.name, "Be Bitmap Format, type 8");
}

TEST_F(XpmFront, QuietWithoutTheVariable)
{
	translator_info info{};
	status_t status;
	// The same input gave two lines in the test above, with the variable set.
	EXPECT_EQ(IdentifyPrinting(kSignature, 0, &status, &info), "");
	EXPECT_EQ(status, B_OK);
}

TEST_F(XpmFront, TranslateRoutes)
{
	// Only the type is filled in, as the routing is decided by the input type and the wanted type.
	translator_info xpm{};
	xpm.type = kXpm;
	translator_info gif{};
	gif.type = FourCC("GIF ");
	struct Case {
		const translator_info* in;
		uint32 outType;
	};
	// An output type of 0 is refused here, although Identify accepts it.
	const Case refused[] = {{&gif, kXpm}, {&xpm, 0}, {&xpm, FourCC("GIF ")}, {&gif, kBits}};
	for (const Case& c : refused) {
		TestStream in = TestStream::FromString(kSignature);
		TestStream out;
		EXPECT_EQ(fSorrel.Translate(&in, c.in, nullptr, c.outType, &out), B_NO_TRANSLATOR);
		// The refusal must come before the stream is touched. The streams hold an XPM signature
		// even where the info says GIF, so the content cannot have decided it.
		EXPECT_EQ(in.ReadCount(), 0);
	}
	TestStream in = TestStream::FromString(std::string(kSignature) + " unchanged");
	TestStream out;
	// " unchanged" is no XPM body, so success shows that XPM to XPM copies the bytes without
	// parsing them.
	EXPECT_EQ(fSorrel.Translate(&in, &xpm, nullptr, kXpm, &out), B_OK);
	EXPECT_EQ(out.Data(), in.Data());
}
