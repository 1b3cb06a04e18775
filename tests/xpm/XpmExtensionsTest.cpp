// The XPM add-on's side of the optional host conversations (identification
// details, settings vocabulary) and of the host's pixel limit, through the
// loaded module; and the threshold rule beside the GIF add-on's.
#include <gtest/gtest.h>

#include <string>

#include "Message.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"
#include "XpmTestSupport.h"

namespace {

constexpr uint32 kXpm = FourCC("XPM ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kGif = FourCC("GIF ");

std::vector<uint8> Bytes(const std::string& text)
{
	return std::vector<uint8>(text.begin(), text.end());
}

BMessage DetailsRequest()
{
	BMessage message;
	message.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	return message;
}

int32 Int32Of(const BMessage& message, const char* name, int32 index = 0)
{
	// The start value matches no expectation in this file, so a field that FindInt32 does not fill
	// in shows up as a mismatch.
	int32 value = -12345;
	message.FindInt32(name, index, &value);
	return value;
}

}  // namespace

TEST(XpmExtensions, IdentifyDetails)
{
	LoadedAddOn addOn("Sorrel");
	ASSERT_TRUE(addOn.IsLoaded());
	const std::string transparent
		= XpmText("3 2 3 2", {"aa c #FF0000", "bb c red", "cc c None"}, {"aabbcc", "ccbbaa"});
	const std::string opaque = XpmText("1 1 1 1", {"a c #00FF00"}, {"a"});
	// The values string is complete, but the second colour breaks off inside its string. Width 4,
	// height 5, 2 colours and 1 character per pixel are therefore known, while transparency
	// depends on an entry that never ends, so that field has to be absent rather than false.
	const std::string cut = "/* XPM */\n\"4 5 2 1\",\n\"a c #FF0000\",\n\"b c Transp";

	struct Case {
		const char* what;
		std::string text;
		int32 width, height, colors, cpp;
		int transparent;  // 1 true, 0 false, -1 not told
	};
	const Case cases[] = {
		{"with None", transparent, 3, 2, 3, 2, 1},
		{"opaque", opaque, 1, 1, 1, 1, 0},
		{"cut in the colour table", cut, 4, 5, 2, 1, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// The image starts after some bytes: the details are read from where
		// Identify found the signature.
		std::vector<uint8> bytes = Bytes("junk" + c.text);
		TestStream source(bytes);
		ASSERT_EQ(source.Seek(4, SEEK_SET), 4);
		BMessage message = DetailsRequest();
		translator_info info{};
		ASSERT_EQ(addOn.Identify(&source, nullptr, &message, &info, 0), B_OK);
		EXPECT_EQ(info.type, kXpm);
		EXPECT_EQ(Int32Of(message, "details:width"), c.width);
		EXPECT_EQ(Int32Of(message, "details:height"), c.height);
		EXPECT_EQ(Int32Of(message, "details:colors"), c.colors);
		EXPECT_EQ(Int32Of(message, "details:chars-per-pixel"), c.cpp);
		EXPECT_EQ(Int32Of(message, "details:frames"), 1);
		bool flag = false;
		status_t found = message.FindBool("details:transparent", &flag);
		if (c.transparent < 0) {
			EXPECT_NE(found, B_OK);
		} else {
			EXPECT_EQ(found, B_OK);
			EXPECT_EQ(flag, c.transparent == 1);
		}
	}

	// A bitmap stream tells its size.
	TestStream bitmap(BitsStream(3, 2, std::vector<uint32>(6, 0xFF000000)));
	BMessage message = DetailsRequest();
	translator_info info{};
	ASSERT_EQ(addOn.Identify(&bitmap, nullptr, &message, &info, 0), B_OK);
	EXPECT_EQ(Int32Of(message, "details:width"), 3);
	EXPECT_EQ(Int32Of(message, "details:height"), 2);

	// Without the request (or with it false) nothing is added and the stream
	// sees only the calls of plain identification.
	for (bool withFalse : {false, true}) {
		TestStream plain(Bytes(transparent));
		BMessage untouched;
		untouched.AddInt32("threshold", 7);
		if (withFalse)
			untouched.AddBool(B_TRANSLATOR_EXT_DETAILS, false);
		// One name without the request and two with it set to false; identification must leave
		// either count as it was.
		int32 names = untouched.CountNames();
		ASSERT_EQ(addOn.Identify(&plain, nullptr, &untouched, &info, 0), B_OK);
		EXPECT_EQ(untouched.CountNames(), names);
		// The whole call log must be one read: no seek, no position query and no second read.
		ASSERT_EQ(plain.Calls().size(), 1u);
		EXPECT_EQ(plain.Calls()[0].kind, TestStream::kRead);
	}
}

TEST(XpmExtensions, SettingsVocabulary)
{
	LoadedAddOn addOn("Sorrel");
	ASSERT_TRUE(addOn.IsLoaded());
	BMessage plain;
	plain.AddBool(B_TRANSLATOR_EXT_DESCRIBE, false);
	ASSERT_EQ(addOn.GetConfigMessage(&plain), B_OK);
	// The one name is the request itself, so a request set to false adds nothing.
	EXPECT_EQ(plain.CountNames(), 1);

	BMessage message;
	message.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
	ASSERT_EQ(addOn.GetConfigMessage(&message), B_OK);
	const char* key = nullptr;
	ASSERT_EQ(message.FindString("settings:keys", &key), B_OK);
	EXPECT_STREQ(key, "threshold");
	// Index 1 must be missing: threshold is the only key the add-on describes.
	EXPECT_NE(message.FindString("settings:keys", 1, &key), B_OK);
	EXPECT_EQ(uint32(Int32Of(message, "threshold:type")), uint32(B_INT32_TYPE));
	// The range is two values under one name, the lower bound at index 0 and the upper at index 1.
	// The upper bound is one above the largest alpha, 255, so that even opaque pixels can be made
	// transparent.
	EXPECT_EQ(Int32Of(message, "threshold:range", 0), 0);
	EXPECT_EQ(Int32Of(message, "threshold:range", 1), 256);
	EXPECT_EQ(Int32Of(message, "threshold:default"), 1);
	const char* help = nullptr;
	ASSERT_EQ(message.FindString("threshold:help", &help), B_OK);
	EXPECT_GT(strlen(help), 10u);
}

// Both directions handle the same 3 x 2 picture of 6 pixels. A limit of 6 passes and 5 fails, so
// the limit is the largest count allowed; 0 and a missing field both mean no limit.
TEST(XpmExtensions, PixelLimitBothWays)
{
	LoadedAddOn addOn("Sorrel");
	ASSERT_TRUE(addOn.IsLoaded());
	const std::string text = XpmText("3 2 1 1", {"a c #FF0000"}, {"aaa", "aaa"});
	const std::vector<uint8> bits = BitsStream(3, 2, std::vector<uint32>(6, 0xFF00FF00));
	struct Case {
		int64 limit;  // -1: no field
		status_t status;
	};
	const Case cases[]
		= {{-1, B_OK}, {0, B_OK}, {6, B_OK}, {5, B_LIMIT_REACHED}, {1, B_LIMIT_REACHED}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.limit);
		for (bool toBits : {true, false}) {
			BMessage settings;
			if (c.limit >= 0)
				settings.AddInt64(B_TRANSLATION_MAX_PIXELS, c.limit);
			TestStream source = toBits ? TestStream::FromString(text) : TestStream(bits);
			TestStream destination;
			translator_info info{};
			info.type = toBits ? kXpm : kBits;
			EXPECT_EQ(
				addOn.Translate(&source, &info, &settings, toBits ? kBits : kXpm, &destination),
				c.status);
			const char* exceeded = nullptr;
			if (c.status == B_LIMIT_REACHED) {
				// The size is checked before output begins, so a refused picture leaves the
				// destination empty, without even a header.
				EXPECT_TRUE(destination.Data().empty());
				// The refusal is reported through the caller's own settings message, which gains a
				// string naming the field whose limit was exceeded.
				ASSERT_EQ(settings.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &exceeded), B_OK);
				EXPECT_STREQ(exceeded, B_TRANSLATION_MAX_PIXELS);
			} else {
				EXPECT_FALSE(destination.Data().empty());
				EXPECT_NE(settings.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &exceeded), B_OK);
			}
		}
	}
}

// The two add-ons compare a pixel's alpha with their threshold differently
// outside 0 to 256: the XPM writer compares as unsigned numbers, so a
// negative threshold makes every pixel None; the GIF encoder compares signed,
// so a negative threshold makes no pixel transparent. Within 0 to 256 they
// agree, and above 256 both make every pixel transparent.
TEST(XpmExtensions, ThresholdOutOfRangeXpmAgainstGif)
{
	LoadedAddOn sorrel("Sorrel");
	LoadedAddOn wicket("Wicket");
	ASSERT_TRUE(sorrel.IsLoaded());
	ASSERT_TRUE(wicket.IsLoaded());
	// Alphas 0, 1, 127, 128, 255.
	const std::vector<uint8> bits
		= BitsStream(5, 1, {0x00102030, 0x01102030, 0x7F102030, 0x80102030, 0xFF102030});

	// Counts the pixels of alpha 0 after a round trip. A picture that does not have five pixels
	// gives -1 and a failed translation -2, values that no case expects, so neither can pass as a
	// count.
	auto transparentPixels = [](const std::vector<uint8>& stream) {
		Pixels pixels = DecodeBits(stream);
		int count = 0;
		for (uint32 argb : pixels.argb)
			count += (argb >> 24) == 0;
		return pixels.argb.size() == 5 ? count : -1;
	};
	// Writes with the threshold, then reads back with no settings, so the threshold acts once, in
	// the writer. The reader gives None as alpha 0 and named or hex colours as 255, which makes
	// the count exactly the pixels the writer turned into None.
	auto throughXpm = [&](int32 threshold) {
		BMessage settings;
		settings.AddInt32("threshold", threshold);
		TestStream source(bits);
		TestStream text;
		translator_info info{};
		info.type = kBits;
		if (sorrel.Translate(&source, &info, &settings, kXpm, &text) != B_OK)
			return -2;
		TestStream back(text.Data());
		TestStream out;
		info.type = kXpm;
		if (sorrel.Translate(&back, &info, nullptr, kBits, &out) != B_OK)
			return -2;
		return transparentPixels(out.Data());
	};
	auto throughGif = [&](int32 threshold) {
		BMessage settings;
		settings.AddInt32("transparency", 2);
		settings.AddInt32("threshold", threshold);
		TestStream source(bits);
		TestStream gif;
		translator_info info{};
		info.type = kBits;
		if (wicket.Translate(&source, &info, &settings, kGif, &gif) != B_OK)
			return -2;
		TestStream back(gif.Data());
		TestStream out;
		info.type = kGif;
		if (wicket.Translate(&back, &info, nullptr, kBits, &out) != B_OK)
			return -2;
		return transparentPixels(out.Data());
	};

	struct Case {
		int32 threshold;
		int xpm;  // transparent pixels of the five
		int gif;
	};
	// A pixel turns transparent when its alpha is below the threshold. At 128 that takes 0, 1 and
	// 127 but not 128 itself, which gives 3; at 0 it takes nothing, so even the alpha 0 pixel
	// comes back opaque. As an unsigned 32-bit number -1 is 4294967295, above every alpha, hence 5
	// for XPM. The lowest int32 is spelled -2147483647 - 1 because 2147483648 does not fit an int.
	const Case cases[] = {
		{-1, 5, 0},
		{-2147483647 - 1, 5, 0},
		{0, 0, 0},
		{1, 1, 1},
		{128, 3, 3},
		{255, 4, 4},
		{256, 5, 5},
		{1000, 5, 5},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(throughXpm(c.threshold), c.xpm) << "threshold " << c.threshold;
		EXPECT_EQ(throughGif(c.threshold), c.gif) << "threshold " << c.threshold;
	}
}
