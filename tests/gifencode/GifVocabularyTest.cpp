// The GIF add-on's settings vocabulary, asked of the built module as a host
// asks it, and checked against what the encoder really does with each name's
// value, so that a changed code cannot pass unnoticed.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GifEncodeSupport.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslatorExtensions.h"
#include "TypeConstants.h"

namespace {

// The same value that MakeBitsHeader writes as a stream's first word.
constexpr uint32 kBits = 0x62697473;
constexpr uint32 kGif = 0x47494620;

// One loaded module answers both the vocabulary request and the translations, so the published
// names are checked against the encoder that ships with them.
class GifVocabularyTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A fresh directory keeps a settings file of the user out of the results. The module is
		// already loaded here, as fWicket is constructed before SetUp runs.
		setenv("XDG_CONFIG_HOME", MakeTempDir("gif-vocabulary").c_str(), 1);
		ASSERT_TRUE(fWicket.IsLoaded());
	}

	// The request and the answer share one message: the add-on adds its vocabulary to the message
	// that asked. The status is checked with EXPECT because ASSERT cannot be used in a function
	// that returns a value.
	BMessage Described()
	{
		BMessage message;
		message.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
		EXPECT_EQ(fWicket.GetConfigMessage(&message), B_OK);
		return message;
	}

	// The GIF the add-on writes for bits with the one int32 setting.
	SlurpedGif Encode(const std::vector<uint8>& bits, const char* key, int32 value)
	{
		TestStream source(bits);
		TestStream destination;
		BMessage extension;
		// With a single key set, the other settings keep their defaults: palette tests run with
		// transparency 2, transparency tests with palette 0.
		extension.AddInt32(key, value);
		translator_info info{};
		info.type = kBits;
		EXPECT_EQ(fWicket.Translate(&source, &info, &extension, kGif, &destination), B_OK);
		return SlurpGif(destination.Data());
	}

	LoadedAddOn fWicket{"Wicket"};
};

// Items are collected by index until a lookup fails, so a missing name, or one of another type,
// gives an empty list. Tests use that to check that something is not published.
std::vector<std::string> Strings(const BMessage& message, const std::string& name)
{
	std::vector<std::string> items;
	const char* item;
	for (int32 i = 0; message.FindString(name.c_str(), i, &item) == B_OK; i++)
		items.push_back(item);
	return items;
}

std::vector<int32> Int32s(const BMessage& message, const std::string& name)
{
	std::vector<int32> items;
	int32 item;
	for (int32 i = 0; message.FindInt32(name.c_str(), i, &item) == B_OK; i++)
		items.push_back(item);
	return items;
}

TEST_F(GifVocabularyTest, KeysTypesNamesRangesDefaultsAndHelp)
{
	BMessage message = Described();
	EXPECT_EQ(Strings(message, "settings:keys"),
		(std::vector<std::string>{"palette", "dither", "interlace", "transparency", "threshold",
			"chromakey", "speed", "loop", "lossy", "max-size", "optimize"}));
	const std::map<std::string, type_code> types
		= {{"palette", B_INT32_TYPE}, {"dither", B_BOOL_TYPE}, {"interlace", B_BOOL_TYPE},
			{"transparency", B_INT32_TYPE}, {"threshold", B_INT32_TYPE},
			{"chromakey", B_RGB_COLOR_TYPE}, {"speed", B_INT32_TYPE}, {"loop", B_INT32_TYPE},
			{"lossy", B_INT32_TYPE}, {"max-size", B_INT32_TYPE}, {"optimize", B_INT32_TYPE}};
	for (const auto& [key, type] : types) {
		SCOPED_TRACE(key);
		EXPECT_EQ(Int32s(message, key + ":type"), std::vector<int32>{int32(type)});
		std::vector<std::string> help = Strings(message, key + ":help");
		ASSERT_EQ(help.size(), 1u);
		EXPECT_FALSE(help[0].empty());
		EXPECT_EQ(help[0].find('\n'), std::string::npos);
	}
	EXPECT_EQ(Strings(message, "palette:names"),
		(std::vector<std::string>{"websafe", "greyscale", "optimized", "system", "best"}));
	EXPECT_EQ(Strings(message, "transparency:names"),
		(std::vector<std::string>{"none", "chromakey", "alpha"}));
	EXPECT_TRUE(Strings(message, "threshold:names").empty());
	EXPECT_EQ(Int32s(message, "palette:range"), (std::vector<int32>{0, 4}));
	EXPECT_EQ(Int32s(message, "speed:range"), (std::vector<int32>{1, 10}));
	EXPECT_EQ(Int32s(message, "loop:range"), (std::vector<int32>{-1, 65535}));
	EXPECT_EQ(Int32s(message, "speed:default"), std::vector<int32>{4});
	EXPECT_EQ(Int32s(message, "loop:default"), std::vector<int32>{0});
	EXPECT_EQ(Int32s(message, "lossy:range"), (std::vector<int32>{0, 200}));
	EXPECT_EQ(Int32s(message, "lossy:default"), std::vector<int32>{0});
	EXPECT_EQ(Int32s(message, "max-size:default"), std::vector<int32>{0});
	// A size: a host reads it with K and M; no other key has a unit.
	EXPECT_EQ(Strings(message, "max-size:unit"), std::vector<std::string>{"bytes"});
	EXPECT_TRUE(Strings(message, "lossy:unit").empty());
	EXPECT_EQ(Int32s(message, "optimize:range"), (std::vector<int32>{0, 3}));
	EXPECT_EQ(Int32s(message, "optimize:default"), std::vector<int32>{0});
	EXPECT_EQ(Int32s(message, "transparency:range"), (std::vector<int32>{0, 2}));
	EXPECT_EQ(Int32s(message, "threshold:range"), (std::vector<int32>{0, 256}));
	EXPECT_TRUE(Int32s(message, "dither:range").empty());

	// The compiled-in defaults, each in its key's own type.
	EXPECT_EQ(Int32s(message, "palette:default"), std::vector<int32>{0});
	EXPECT_EQ(Int32s(message, "transparency:default"), std::vector<int32>{2});
	EXPECT_EQ(Int32s(message, "threshold:default"), std::vector<int32>{128});
	bool flag = true;
	EXPECT_EQ(message.FindBool("dither:default", &flag), B_OK);
	EXPECT_FALSE(flag);
	flag = true;
	EXPECT_EQ(message.FindBool("interlace:default", &flag), B_OK);
	EXPECT_FALSE(flag);
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("chromakey:default", B_RGB_COLOR_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, 4);
	const uint8* key = static_cast<const uint8*>(data);
	EXPECT_EQ(std::vector<uint8>(key, key + 4), (std::vector<uint8>{0, 255, 255, 0}));
}

// A request that is absent and one that is false must behave alike, and a null message must be
// accepted.
TEST_F(GifVocabularyTest, WithoutTheRequestTheMessageStaysAsItWas)
{
	for (bool withRequestFalse : {false, true}) {
		BMessage message;
		message.AddInt32("palette", 2);
		if (withRequestFalse)
			message.AddBool(B_TRANSLATOR_EXT_DESCRIBE, false);
		// Counted after the optional key is added, so the expected count is 1 in the first round
		// and 2 in the second.
		int32 names = message.CountNames();
		EXPECT_EQ(fWicket.GetConfigMessage(&message), B_OK);
		EXPECT_EQ(message.CountNames(), names);
		EXPECT_TRUE(Strings(message, "settings:keys").empty());
	}
	EXPECT_EQ(fWicket.GetConfigMessage(nullptr), B_OK);
}

// Each published name's value does what the name says in the encoder.
TEST_F(GifVocabularyTest, NamesMeanWhatTheEncoderDoes)
{
	BMessage message = Described();
	std::vector<std::string> palettes = Strings(message, "palette:names");
	std::vector<std::string> modes = Strings(message, "transparency:names");
	// Turns a published name into its value, which is its index. If the list were reordered
	// without the encoder following, the encodes below would use the wrong value and fail. An
	// unknown name records a failure and gives -1.
	auto valueOf = [](const std::vector<std::string>& names, const char* name) {
		for (size_t i = 0; i < names.size(); i++) {
			if (names[i] == name)
				return int32(i);
		}
		ADD_FAILURE() << name << " is not published";
		return int32(-1);
	};

	// Four distinct colours, one of them the default chroma key (cyan) and
	// one half transparent.
	std::vector<uint8> bits
		= MakeBits(4, 1, {{200, 10, 10}, {0, 255, 255}, {90, 90, 90, 100}, {10, 200, 10}});
	// Greyscale: entry i is grey level i.
	SlurpedGif grey = Encode(bits, "palette", valueOf(palettes, "greyscale"));
	ASSERT_EQ(grey.colors.size(), 256u);
	EXPECT_EQ(grey.colors[7].red, 7);
	EXPECT_EQ(grey.colors[7].blue, 7);
	// Web safe: entry 1 is (0, 0, 51).
	SlurpedGif webSafe = Encode(bits, "palette", valueOf(palettes, "websafe"));
	EXPECT_EQ(webSafe.colors[1].blue, 51);
	EXPECT_EQ(webSafe.colors[1].red, 0);
	// Optimized: the image's own colours are in the table, exactly.
	SlurpedGif optimized = Encode(bits, "palette", valueOf(palettes, "optimized"));
	// The position in the table is left open; one exact match of the first pixel's colour is
	// enough.
	bool hasOwn = false;
	for (const Rgba& color : optimized.colors)
		hasOwn = hasOwn || (color.red == 200 && color.green == 10 && color.blue == 10);
	EXPECT_TRUE(hasOwn);
	// System: a fixed table of its own, not one of the others.
	SlurpedGif system = Encode(bits, "palette", valueOf(palettes, "system"));
	// Alpha is left out, as SlurpGif gives every table entry 255.
	auto same = [](const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
		if (a.size() != b.size())
			return false;
		for (size_t i = 0; i < a.size(); i++) {
			if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
				return false;
		}
		return true;
	};
	EXPECT_FALSE(same(system.colors, webSafe.colors));
	EXPECT_FALSE(same(system.colors, grey.colors));
	EXPECT_FALSE(same(system.colors, optimized.colors));
	// An unrelated image of one pixel must give the same table, which shows that it does not
	// depend on the pixels.
	EXPECT_TRUE(same(system.colors,
		Encode(MakeBits(1, 1, {{1, 2, 3}}), "palette", valueOf(palettes, "system")).colors));

	// Transparency: "none" writes no control block; "chromakey" makes the
	// cyan pixel transparent; "alpha" the half-transparent one.
	EXPECT_FALSE(Encode(bits, "transparency", valueOf(modes, "none")).hasControl);
	// The cyan pixel is at x = 1 and the half-transparent one at x = 2. The default key has alpha
	// 0 and the cyan pixel alpha 255, so the match has to rest on the colour alone.
	SlurpedGif keyed = Encode(bits, "transparency", valueOf(modes, "chromakey"));
	ASSERT_TRUE(keyed.hasControl);
	// The fourth byte of a graphic control block is the transparent colour index.
	uint8 transparent = keyed.control[3];
	EXPECT_EQ(keyed.rows[0][1], transparent);
	EXPECT_NE(keyed.rows[0][2], transparent);
	// Alpha 100 lies below the default threshold of 128, so x = 2 becomes transparent, while the
	// opaque cyan pixel keeps a visible index.
	SlurpedGif alpha = Encode(bits, "transparency", valueOf(modes, "alpha"));
	ASSERT_TRUE(alpha.hasControl);
	EXPECT_NE(alpha.rows[0][1], alpha.control[3]);
	EXPECT_EQ(alpha.rows[0][2], alpha.control[3]);
}

}  // namespace
