// Any format to any through the bitmap stream: when no single add-on writes
// the wanted type from the source, the roster chains the best reader and
// the best writer, with the same settings for both.
#include <gtest/gtest.h>

#include <thread>

#include "BitmapStreamFormat.h"
#include "SpoolIO.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

std::vector<uint8> Sample(const std::string& name)
{
	return ReadFileBytes(SourcePath("samples/" + name));
}

std::string Stem(const BTranslatorRoster& roster, translator_id id)
{
	const char* stem = nullptr;
	return roster.GetTranslatorFile(id, nullptr, &stem) == B_OK ? stem : "";
}

// The two steps done by hand with the add-ons themselves.
std::vector<uint8> TwoSteps(const std::string& reader, uint32 inType, const std::string& writer,
	uint32 outType, const std::vector<uint8>& input, BMessage* settings)
{
	LoadedAddOn first(reader);
	LoadedAddOn second(writer);
	TestStream source(input);
	TestStream bits;
	translator_info info{};
	info.type = inType;
	EXPECT_EQ(first.Translate(&source, &info, settings, B_TRANSLATOR_BITMAP, &bits), B_OK);
	bits.Seek(0, SEEK_SET);
	info.type = B_TRANSLATOR_BITMAP;
	TestStream out;
	EXPECT_EQ(second.Translate(&bits, &info, settings, outType, &out), B_OK);
	return out.Data();
}

class Chain : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(fRoster.AddTranslators(
					  TRANSKIT_ADDON_DIR "/Wicket.so:" TRANSKIT_ADDON_DIR "/Sorrel.so"),
			B_OK);
	}

	std::vector<uint8> Translate(const std::vector<uint8>& input, uint32 outType,
		BMessage* settings, uint32 flags, translation_route* route,
		const translator_info* info = nullptr, status_t expected = B_OK)
	{
		TestStream source(input);
		TestStream out;
		EXPECT_EQ(fRoster.TranslateRouted(&source, info, settings, &out, outType, flags, route),
			expected);
		return out.Data();
	}

	BTranslatorRoster fRoster;
};

}  // namespace

TEST_F(Chain, XpmToGifAndGifToXpmEqualTheTwoSteps)
{
	struct Case {
		const char* sample;
		uint32 inType;
		uint32 outType;
		const char* reader;
		const char* writer;
	};
	const Case cases[] = {
		{"xpm-transparency.xpm", FourCC("XPM "), FourCC("GIF "), "Sorrel", "Wicket"},
		{"xpm-named-colors.xpm", FourCC("XPM "), FourCC("GIF "), "Sorrel", "Wicket"},
		{"plain.gif", FourCC("GIF "), FourCC("XPM "), "Wicket", "Sorrel"},
		{"animated.gif", FourCC("GIF "), FourCC("XPM "), "Wicket", "Sorrel"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.sample);
		std::vector<uint8> input = Sample(test.sample);
		BMessage settings;
		// Settings reach the writer: the greyscale palette, a high threshold.
		settings.AddInt32("palette", 1);
		settings.AddInt32("threshold", 200);
		for (BMessage* message : {static_cast<BMessage*>(nullptr), &settings}) {
			translation_route route;
			std::vector<uint8> chained = Translate(input, test.outType, message, 0, &route);
			EXPECT_EQ(chained,
				TwoSteps(test.reader, test.inType, test.writer, test.outType, input, message));
			EXPECT_EQ(Stem(fRoster, route.reader), test.reader);
			EXPECT_EQ(Stem(fRoster, route.writer), test.writer);
			EXPECT_EQ(route.through, B_TRANSLATOR_BITMAP);
			EXPECT_FALSE(route.reencoded);
		}
		// The same when the source's type is given and the tables choose.
		translator_info info{};
		info.type = test.inType;
		translation_route route;
		EXPECT_EQ(Translate(input, test.outType, nullptr, 0, &route, &info),
			TwoSteps(test.reader, test.inType, test.writer, test.outType, input, nullptr));
		EXPECT_EQ(Stem(fRoster, route.writer), test.writer);
	}
}

TEST_F(Chain, OneAddOnServesWhenItCan)
{
	// bits to XPM: Wicket wins the tie for a bits stream but does not write
	// XPM; Sorrel does, in one step.
	std::vector<uint8> bits = Sample("sunset.bits");
	translation_route route;
	std::vector<uint8> xpm = Translate(bits, FourCC("XPM "), nullptr, 0, &route);
	EXPECT_EQ(Stem(fRoster, route.reader), "Sorrel");
	EXPECT_EQ(route.writer, 0);
	EXPECT_EQ(route.through, 0u);
	LoadedAddOn sorrel("Sorrel");
	TestStream source(bits);
	TestStream direct;
	translator_info info{};
	info.type = B_TRANSLATOR_BITMAP;
	ASSERT_EQ(sorrel.Translate(&source, &info, nullptr, FourCC("XPM "), &direct), B_OK);
	EXPECT_EQ(xpm, direct.Data());

	// GIF to bits: Wicket alone.
	Translate(Sample("plain.gif"), B_TRANSLATOR_BITMAP, nullptr, 0, &route);
	EXPECT_EQ(Stem(fRoster, route.reader), "Wicket");
	EXPECT_EQ(route.writer, 0);

	// Nothing writes the type, or nothing reads the source.
	Translate(Sample("plain.gif"), FourCC("zzzz"), nullptr, 0, &route, nullptr, B_NO_TRANSLATOR);
	std::vector<uint8> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
	Translate(text, FourCC("GIF "), nullptr, 0, &route, nullptr, B_NO_TRANSLATOR);
}

TEST_F(Chain, ReencodesTheSameTypeOnlyWhenAsked)
{
	std::vector<uint8> gif = Sample("plain.gif");
	BMessage settings;
	settings.AddInt32("palette", 1);
	translation_route route;
	// Without the flag: the add-on's copy, settings or not.
	EXPECT_EQ(Translate(gif, FourCC("GIF "), &settings, 0, &route), gif);
	EXPECT_EQ(route.writer, 0);
	// With it: decoded and encoded again with the settings.
	std::vector<uint8> again
		= Translate(gif, FourCC("GIF "), &settings, B_TRANSLATE_REENCODE, &route);
	EXPECT_NE(again, gif);
	EXPECT_EQ(again, TwoSteps("Wicket", FourCC("GIF "), "Wicket", FourCC("GIF "), gif, &settings));
	EXPECT_TRUE(route.reencoded);
	EXPECT_EQ(Stem(fRoster, route.reader), "Wicket");
	EXPECT_EQ(Stem(fRoster, route.writer), "Wicket");
	// A bitmap stream stays a copy: there is nothing to re-encode through.
	std::vector<uint8> bits = Sample("sunset.bits");
	EXPECT_EQ(Translate(bits, B_TRANSLATOR_BITMAP, &settings, B_TRANSLATE_REENCODE, &route), bits);
	EXPECT_FALSE(route.reencoded);
}

TEST(LargeChain, GifToPngThroughTheTemporaryFileEqualsTheTwoSteps)
{
	// A canvas of 2048 x 1100 (8.6 MiB as a bitmap stream, past what the
	// roster keeps in memory) in web-safe colours, so the GIF holds it
	// exactly.
	const uint32 width = 2048, height = 1100;
	std::vector<uint8> bits(kBitmapHeaderSize + size_t(width) * height * 4);
	EncodeBitmapHeader(MakeBitmapHeader(width, height), bits.data());
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			uint8* pixel = bits.data() + kBitmapHeaderSize + (size_t(y) * width + x) * 4;
			pixel[0] = uint8(0x33 * ((x / 64) % 6));
			pixel[1] = uint8(0x33 * ((y / 32) % 6));
			pixel[2] = uint8(0x33 * ((x + y) / 128 % 6));
			pixel[3] = 255;
		}
	}
	ASSERT_GT(bits.size(), kSpoolMemoryLimit);
	std::vector<uint8> gif;
	{
		LoadedAddOn wicket("Wicket");
		TestStream source(bits);
		TestStream out;
		translator_info info{};
		info.type = B_TRANSLATOR_BITMAP;
		ASSERT_EQ(wicket.Translate(&source, &info, nullptr, FourCC("GIF "), &out), B_OK);
		gif = out.Data();
	}
	BTranslatorRoster roster;
	ASSERT_EQ(
		roster.AddTranslators(TRANSKIT_ADDON_DIR "/Wicket.so:" TRANSKIT_ADDON_DIR "/Bramble.so"),
		B_OK);
	auto chained = [&](const std::vector<uint8>& input, status_t* status,
					   translation_route* seen = nullptr) {
		TestStream source(input);
		TestStream out;
		translation_route route;
		*status = roster.TranslateRouted(&source, nullptr, nullptr, &out, B_PNG_FORMAT, 0, &route);
		EXPECT_EQ(route.through, *status == B_OK ? B_TRANSLATOR_BITMAP : route.through);
		if (seen != nullptr)
			*seen = route;
		return out.Data();
	};
	status_t status = B_ERROR;
	std::vector<uint8> png = chained(gif, &status);
	ASSERT_EQ(status, B_OK);
	EXPECT_TRUE(png == TwoSteps("Wicket", FourCC("GIF "), "Bramble", B_PNG_FORMAT, gif, nullptr));
	// Each translation has its own temporary file: four at once on one
	// roster give the same bytes.
	std::vector<std::thread> threads;
	std::vector<std::vector<uint8>> results(4);
	std::vector<status_t> statuses(4, B_ERROR);
	for (size_t i = 0; i < results.size(); i++)
		threads.emplace_back([&, i] { results[i] = chained(gif, &statuses[i]); });
	for (std::thread& thread : threads)
		thread.join();
	for (size_t i = 0; i < results.size(); i++) {
		EXPECT_EQ(statuses[i], B_OK);
		EXPECT_TRUE(results[i] == png) << "thread " << i;
	}

	// The bitmap really goes to TMPDIR: where that is missing, the large
	// image fails with an error (and a small one, kept in memory, works).
	const char* before = getenv("TMPDIR");
	std::string saved = before != nullptr ? before : "";
	setenv("TMPDIR", (MakeTempDir("chain") + "/missing").c_str(), 1);
	translation_route route;
	chained(gif, &status, &route);
	EXPECT_LT(status, 0);
	EXPECT_NE(status, B_NO_TRANSLATOR);
	// The route tells the temporary file's failure from the reader's own.
	EXPECT_EQ(route.spoolStatus, B_ENTRY_NOT_FOUND);
	chained(Sample("plain.gif"), &status, &route);
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(route.spoolStatus, B_OK);
	if (before != nullptr)
		setenv("TMPDIR", saved.c_str(), 1);
	else
		unsetenv("TMPDIR");
}
