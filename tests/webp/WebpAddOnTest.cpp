// The WebP add-on through its nine symbols, as a host uses it: the tables,
// the settings vocabulary, and the host's limits met before anything is
// written.
#include <gtest/gtest.h>

#include <string>

#include "DataIO.h"
#include "Message.h"
#include "TestFiles.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"

namespace {

// Loads the add-on directly and checks two things a host relies on. One test asks for a
// description of the settings and compares keys, ranges and defaults with a table, in order. The
// other makes an animated WebP with transkit, then runs Identify and Translate on its bytes from
// memory, once just under what the file needs and once at exactly that limit.
constexpr uint32 kWebpType = FourCC("WEBP");

}  // namespace

TEST(WebpAddOn, DescribesItsSettings)
{
	LoadedAddOn addOn("Willow");
	ASSERT_TRUE(addOn.IsLoaded());
	BMessage message;
	message.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
	ASSERT_EQ(addOn.GetConfigMessage(&message), B_OK);
	struct Case {
		const char* key;
		int32 low, high, fallback;
	};
	const Case cases[] = {{"lossless", 0, 2, 2}, {"quality", 0, 100, 75}, {"method", 0, 6, 4},
		{"loop", -1, 65535, 0}};
	for (int32 i = 0; i < 4; i++) {
		const char* key = nullptr;
		// Stops the test on failure, because a null key must not reach the std::string built from
		// it below.
		ASSERT_EQ(message.FindString(B_TRANSLATOR_EXT_SETTINGS_KEYS, i, &key), B_OK);
		EXPECT_STREQ(key, cases[i].key);
		std::string name = key;
		int32 value = 0;
		EXPECT_EQ(message.FindInt32((name + ":range").c_str(), 0, &value), B_OK);
		EXPECT_EQ(value, cases[i].low);
		EXPECT_EQ(message.FindInt32((name + ":range").c_str(), 1, &value), B_OK);
		EXPECT_EQ(value, cases[i].high);
		EXPECT_EQ(message.FindInt32((name + ":default").c_str(), &value), B_OK);
		EXPECT_EQ(value, cases[i].fallback);
	}
	const char* name = nullptr;
	// Index 2 is also the default checked above, so the names are indexed by the setting's value.
	EXPECT_EQ(message.FindString("lossless:names", 2, &name), B_OK);
	EXPECT_STREQ(name, "auto");
}

TEST(WebpAddOn, LimitsAreMetBeforeWriting)
{
	LoadedAddOn addOn("Willow");
	ASSERT_TRUE(addOn.IsLoaded());
	std::vector<uint8> file;
	{
		const std::string dir = MakeTempDir("webp-addon");
		const std::string webp = dir + "/a.webp";
		ASSERT_EQ(
			RunTranskit({"translate", "--to", "webp", SourcePath("samples/animated.gif"), webp})
				.exitCode,
			0);
		file = ReadFileBytes(webp);
	}
	struct Case {
		const char* limit;
		int64 value;
		uint32 outType;
	};
	// The canvas is 24 x 24, in 3 frames.
	const Case cases[] = {
		{B_TRANSLATION_MAX_PIXELS, 575, B_TRANSLATOR_BITMAP},
		{B_TRANSLATION_MAX_PIXELS, 575, B_TRANSLATOR_ANIMATED_BITMAP},
		{B_TRANSLATION_MAX_FRAMES, 2, B_TRANSLATOR_ANIMATED_BITMAP},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.limit);
		BMemoryIO source(file.data(), file.size());
		BMallocIO destination;
		BMessage settings;
		settings.AddInt64(c.limit, c.value);
		translator_info info{};
		ASSERT_EQ(addOn.Identify(&source, nullptr, nullptr, &info, 0), B_OK);
		info.type = kWebpType;
		// Identify was given the same stream, so it is rewound before Translate reads it.
		source.Seek(0, SEEK_SET);
		EXPECT_EQ(addOn.Translate(&source, &info, &settings, c.outType, &destination),
			B_LIMIT_REACHED);
		EXPECT_EQ(destination.BufferLength(), 0u);
		// The add-on reports which limit stopped it by adding the limit's name to the caller's
		// settings message.
		const char* named = nullptr;
		EXPECT_EQ(settings.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &named), B_OK);
		EXPECT_STREQ(named, c.limit);
		// One more pixel or frame and it goes through.
		BMemoryIO again(file.data(), file.size());
		BMallocIO written;
		BMessage roomy;
		// 24 x 24 is 576, so 575 is refused and 576 passes. The animated case passes at 576 too,
		// although its 3 frames could total 1728 pixels: the limit applies to the canvas, not the
		// sum.
		roomy.AddInt64(c.limit, c.value + 1);
		EXPECT_EQ(addOn.Translate(&again, &info, &roomy, c.outType, &written), B_OK);
		EXPECT_GT(written.BufferLength(), 0u);
	}
}
