// The PNG add-on as a host drives it: Bramble.so loaded, its nine symbols
// called. PNG files are made and read back with libpng.
#include <gtest/gtest.h>

#include <zlib.h>

#include "PngTestSupport.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"
#include "TypeConstants.h"

namespace {

// Calls the loaded add-on's identify, translate and settings functions with PNG files and bitmap
// streams held in memory, and checks the status codes, the filled-in translator_info and the
// answers left in the extension message. The fixture loads the add-on for each test, and its two
// helpers wrap byte vectors in fresh streams. PngHead makes headers that libpng would refuse to
// write, while SmallPalettePng gives a whole file that can also be decoded.
constexpr uint32 kPng = FourCC("PNG "), kBits = FourCC("bits");

// Most significant byte first, as PNG stores its integers: 13 is appended as 0, 0, 0, 13.
void PutBig(std::vector<uint8>* bytes, uint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes->push_back(uint8(value >> shift));
}

// The signature and an IHDR chunk with the given fields (and a right CRC
// unless told otherwise), then tail.
std::vector<uint8> PngHead(uint32 width, uint32 height, uint8 depth, uint8 colorType,
	uint8 interlace = 0, bool goodCrc = true, const std::vector<uint8>& tail = {})
{
	std::vector<uint8> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	// A chunk's length counts its data alone: 4 bytes of width, 4 of height and 5 single bytes
	// make 13.
	PutBig(&bytes, 13);
	size_t typeAt = bytes.size();
	bytes.insert(bytes.end(), {'I', 'H', 'D', 'R'});
	PutBig(&bytes, width);
	PutBig(&bytes, height);
	bytes.insert(bytes.end(), {depth, colorType, 0, 0, interlace});
	// The CRC covers the chunk's type and data but not its length, so it starts at typeAt and runs
	// over 4 + 13 = 17 bytes.
	uint32 crc = uint32(crc32(0, bytes.data() + typeAt, 17));
	PutBig(&bytes, goodCrc ? crc : crc ^ 1);
	bytes.insert(bytes.end(), tail.begin(), tail.end());
	return bytes;
}

class PngAddOn : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fBramble.IsLoaded()); }

	// The stream is new for each call, so reading always starts at the first byte. The extension
	// message carries requests in and answers out, and the caller looks into it afterwards.
	status_t Identify(const std::vector<uint8>& bytes, translator_info* info,
		BMessage* extension = nullptr, uint32 outType = 0)
	{
		TestStream stream(bytes);
		return fBramble.Identify(&stream, nullptr, extension, info, outType);
	}

	// The output is handed over even when the call fails, so that a test can check that a refused
	// translation wrote nothing.
	status_t Translate(const std::vector<uint8>& bytes, uint32 inType, uint32 outType,
		std::vector<uint8>* out, BMessage* extension = nullptr)
	{
		TestStream in(bytes);
		TestStream destination;
		translator_info info{};
		info.type = inType;
		status_t status = fBramble.Translate(&in, &info, extension, outType, &destination);
		*out = destination.Data();
		return status;
	}

	LoadedAddOn fBramble{"Bramble"};
};

// A 3 x 2 palette image with tRNS, written by libpng.
std::vector<uint8> SmallPalettePng(bool interlaced = false)
{
	// The tRNS data covers only the first two palette entries, with alpha 0 and 128; the third,
	// having none, is opaque by the PNG standard.
	return WritePngWithLibpng({3, 2, PNG_COLOR_TYPE_PALETTE, 8, interlaced, {0, 1, 2, 2, 1, 0},
		{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {0, 128}});
}

}  // namespace

TEST_F(PngAddOn, IdentifiesPngBySignatureAndSoundHeader)
{
	std::vector<uint8> good = SmallPalettePng();
	// 20 bytes end right after the width: 8 of signature, 4 of length, 4 of type and 4 of width.
	std::vector<uint8> cut(good.begin(), good.begin() + 20);
	std::vector<uint8> badSignature = good;
	badSignature[1] = 'p';
	struct Case {
		const char* name;
		std::vector<uint8> bytes;
		status_t status;
	};
	// The status tells two kinds of refusal apart. Without the whole signature the data is not PNG
	// at all, so the answer is B_NO_TRANSLATOR and another add-on may have it; with the signature
	// but an unsound header it is a broken PNG, B_ILLEGAL_DATA. Of the two large claims, 30000 x
	// 30000 pixels of 4 bytes are 3,600,000,000 bytes, which still fit in 32 bits, so that one is
	// taken although no pixels follow.
	const Case cases[] = {
		{"a PNG written by libpng", good, B_OK},
		{"only the signature and IHDR", PngHead(3, 2, 8, 3), B_OK},
		{"Adam7", PngHead(3, 2, 16, 6, 1), B_OK},
		{"the signature alone", std::vector<uint8>(good.begin(), good.begin() + 8), B_ILLEGAL_DATA},
		{"cut in the IHDR", cut, B_ILLEGAL_DATA},
		{"IHDR CRC wrong", PngHead(3, 2, 8, 3, 0, false), B_ILLEGAL_DATA},
		{"width 0", PngHead(0, 2, 8, 2), B_ILLEGAL_DATA},
		{"height beyond 2^31 - 1", PngHead(1, 0x80000000u, 8, 0), B_ILLEGAL_DATA},
		{"colour type 5", PngHead(3, 2, 8, 5), B_ILLEGAL_DATA},
		{"RGB of 4 bits", PngHead(3, 2, 4, 2), B_ILLEGAL_DATA},
		{"palette of 16 bits", PngHead(3, 2, 16, 3), B_ILLEGAL_DATA},
		{"interlace method 2", PngHead(3, 2, 8, 2, 2), B_ILLEGAL_DATA},
		{"a changed signature byte", badSignature, B_NO_TRANSLATOR},
		{"nothing", {}, B_NO_TRANSLATOR},
		// 65536 x 65536 pixels need more than the 32 bits of a bitmap's size.
		{"claims more than a bitmap holds", PngHead(65536, 65536, 1, 0), B_NO_MEMORY},
		{"claims much in a tiny file", PngHead(30000, 30000, 8, 6), B_OK},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		translator_info info{};
		// A mark in a field that Identify must leave alone; it has to be there still after a
		// success.
		info.translator = 77;
		EXPECT_EQ(Identify(c.bytes, &info), c.status);
		if (c.status == B_OK) {
			EXPECT_EQ(info.type, kPng);
			EXPECT_EQ(info.group, kBits);
			EXPECT_EQ(info.quality, 1.0f);
			EXPECT_EQ(info.capability, 1.0f);
			EXPECT_STREQ(info.name, "PNG image");
			EXPECT_STREQ(info.MIME, "image/png");
			EXPECT_EQ(info.translator, 77);
		} else {
			EXPECT_EQ(info.type, 0u);
		}
	}

	// A wanted output type narrows the answer: a PNG is taken for bits or for PNG itself, but not
	// for GIF.
	translator_info info{};
	EXPECT_EQ(Identify(good, &info, nullptr, FourCC("GIF ")), B_NO_TRANSLATOR);
	EXPECT_EQ(Identify(good, &info, nullptr, kBits), B_OK);
	EXPECT_EQ(Identify(good, &info, nullptr, kPng), B_OK);
}

TEST_F(PngAddOn, IdentifiesBitmapStreamsForWriting)
{
	translator_info info{};
	std::vector<uint8> bits = MakeBitmap(1, 1, {{1, 2, 3, 4}});
	EXPECT_EQ(Identify(bits, &info, nullptr, kPng), B_OK);
	EXPECT_EQ(info.type, kBits);
	EXPECT_STREQ(info.name, "Be Bitmap Format, type 8200");
	EXPECT_EQ(info.quality, 0.4f);
	EXPECT_EQ(info.capability, 0.6f);
	// The details are asked for and answered in the same message: the flag goes in, and the
	// "details:" fields come back beside it.
	BMessage details;
	details.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	EXPECT_EQ(Identify(MakeBitmap(3, 2, std::vector<Rgba>(6, {1, 2, 3})), &info, &details), B_OK);
	int32 width = 0, height = 0, frames = 0;
	EXPECT_EQ(details.FindInt32("details:width", &width), B_OK);
	EXPECT_EQ(details.FindInt32("details:height", &height), B_OK);
	EXPECT_EQ(details.FindInt32("details:frames", &frames), B_OK);
	EXPECT_EQ(width, 3);
	EXPECT_EQ(height, 2);
	EXPECT_EQ(frames, 1);
	std::vector<uint8> reversed = MakeBitmap(1, 1, {{1, 2, 3, 4}});
	reversed[15] = 0xBF;  // right -1.0 is left of left
	EXPECT_EQ(Identify(reversed, &info), B_ILLEGAL_DATA);
}

TEST_F(PngAddOn, ClaimedSizeMeetsTheHostsPixelLimit)
{
	// 30000 x 30000 in 33 bytes: over a limit, refused before any decoding.
	std::vector<uint8> huge = PngHead(30000, 30000, 8, 6);
	// 900,000,000 claimed pixels against a limit of 1,000,000. The message is new in each round,
	// so the name of the exceeded limit found in it was put there by this very call.
	for (uint32 outType : {uint32(0), kBits}) {
		BMessage limits;
		limits.AddInt64(B_TRANSLATION_MAX_PIXELS, 1000000);
		translator_info info{};
		EXPECT_EQ(Identify(huge, &info, &limits, outType), B_LIMIT_REACHED);
		const char* exceeded = nullptr;
		ASSERT_EQ(limits.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &exceeded), B_OK);
		EXPECT_STREQ(exceeded, B_TRANSLATION_MAX_PIXELS);
	}
	BMessage limits;
	limits.AddInt64(B_TRANSLATION_MAX_PIXELS, 1000000);
	std::vector<uint8> out;
	EXPECT_EQ(Translate(huge, kPng, kBits, &out, &limits), B_LIMIT_REACHED);
	EXPECT_TRUE(out.empty());
	EXPECT_TRUE(limits.HasData(B_TRANSLATION_LIMIT_EXCEEDED, B_STRING_TYPE));

	// At the limit, and with the limit 0 (none), the file is taken.
	BMessage exact;
	// The 3 x 2 picture has exactly 6 pixels: a limit is the largest count allowed, not the first
	// one refused.
	exact.AddInt64(B_TRANSLATION_MAX_PIXELS, 6);
	translator_info info{};
	EXPECT_EQ(Identify(SmallPalettePng(), &info, &exact), B_OK);
	EXPECT_EQ(Translate(SmallPalettePng(), kPng, kBits, &out, &exact), B_OK);
	EXPECT_FALSE(exact.HasData(B_TRANSLATION_LIMIT_EXCEEDED, B_STRING_TYPE));
	BMessage none;
	none.AddInt64(B_TRANSLATION_MAX_PIXELS, 0);
	EXPECT_EQ(Identify(huge, &info, &none), B_OK);

	// The writer checks the bitmap's size the same way.
	BMessage small;
	// One less than the picture's 6 pixels, so the bitmap is refused and no part of a PNG is
	// written.
	small.AddInt64(B_TRANSLATION_MAX_PIXELS, 5);
	EXPECT_EQ(
		Translate(MakeBitmap(3, 2, std::vector<Rgba>(6, {1, 2, 3})), kBits, kPng, &out, &small),
		B_LIMIT_REACHED);
	EXPECT_TRUE(out.empty());
}

TEST_F(PngAddOn, DetailsOnRequest)
{
	// Without the request flag the message must come back as empty as it went in, though the file
	// is accepted.
	BMessage plain;
	translator_info info{};
	EXPECT_EQ(Identify(SmallPalettePng(true), &info, &plain), B_OK);
	EXPECT_TRUE(plain.IsEmpty());

	struct Case {
		const char* name;
		std::vector<uint8> png;
		int32 width, height;
		const char* colorType;
		int32 depth;
		bool interlaced, transparent;
		int32 colors;  // -1: not told
	};
	// Transparency comes from the colour type where that has alpha, and from tRNS for the palette
	// file. The number of colours is told for the palette file alone. Two cases are a bare IHDR,
	// so the details they expect must not depend on pixel data being there.
	const Case cases[] = {
		{"palette with tRNS, Adam7", SmallPalettePng(true), 3, 2, "palette", 8, true, true, 3},
		{"grey of 2 bits",
			WritePngWithLibpng({4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0x1B}, {}, {}}), 4, 1, "grey",
			2, false, false, -1},
		{"RGB",
			WritePngWithLibpng({2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}}), 2,
			1, "rgb", 8, false, false, -1},
		{"grey+alpha of 16 bits, only its IHDR", PngHead(640, 480, 16, 4), 640, 480, "grey+alpha",
			16, false, true, -1},
		{"rgba", PngHead(5, 7, 8, 6, 1), 5, 7, "rgba", 8, true, true, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BMessage details;
		details.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
		ASSERT_EQ(Identify(c.png, &info, &details), B_OK);
		int32 value = 0;
		EXPECT_EQ(details.FindInt32("details:width", &value), B_OK);
		EXPECT_EQ(value, c.width);
		EXPECT_EQ(details.FindInt32("details:height", &value), B_OK);
		EXPECT_EQ(value, c.height);
		EXPECT_EQ(details.FindInt32("details:frames", &value), B_OK);
		EXPECT_EQ(value, 1);
		EXPECT_EQ(details.FindInt32("details:bit-depth", &value), B_OK);
		EXPECT_EQ(value, c.depth);
		const char* type = nullptr;
		EXPECT_EQ(details.FindString("details:color-type", &type), B_OK);
		EXPECT_STREQ(type, c.colorType);
		// Starting from the opposite of what is expected means a flag that was never filled in
		// can't pass.
		bool flag = !c.interlaced;
		EXPECT_EQ(details.FindBool("details:interlaced", &flag), B_OK);
		EXPECT_EQ(flag, c.interlaced);
		flag = !c.transparent;
		EXPECT_EQ(details.FindBool("details:transparent", &flag), B_OK);
		EXPECT_EQ(flag, c.transparent);
		// The status is not checked here, because the field is missing for files without a
		// palette; -1 must then still stand.
		value = -1;
		details.FindInt32("details:colors", &value);
		EXPECT_EQ(value, c.colors);
	}
}

TEST_F(PngAddOn, TranslateRoutes)
{
	std::vector<uint8> png = SmallPalettePng();
	std::vector<uint8> out;
	// Translate needs a named output type: 0, which Identify accepts, is refused here. The other
	// pairs have a type on one side that this add-on does not handle.
	for (auto [in, outType] : {std::pair{kPng, uint32(0)}, {kPng, FourCC("GIF ")},
			 {FourCC("GIF "), kPng}, {FourCC("GIF "), kBits}, {kBits, FourCC("XPM ")}}) {
		EXPECT_EQ(Translate(png, in, outType, &out), B_NO_TRANSLATOR);
		EXPECT_TRUE(out.empty());
	}
	// With the same type on both sides the bytes are copied as they are, not decoded and written
	// anew.
	EXPECT_EQ(Translate(png, kPng, kPng, &out), B_OK);
	EXPECT_EQ(out, png);
	// Three bytes are no bitmap, yet they come through unchanged, so the copy does not look at
	// what it copies.
	std::vector<uint8> junk = {1, 2, 3};
	EXPECT_EQ(Translate(junk, kBits, kBits, &out), B_OK);
	EXPECT_EQ(out, junk);
}

TEST_F(PngAddOn, SettingsVocabularyOnRequest)
{
	// Without the describe flag nothing may be added: the one name put in is still the only one.
	BMessage plain('abcd');
	plain.AddInt32("compression", 3);
	EXPECT_EQ(fBramble.GetConfigMessage(&plain), B_OK);
	EXPECT_EQ(plain.CountNames(), 1);

	BMessage describe;
	describe.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
	EXPECT_EQ(fBramble.GetConfigMessage(&describe), B_OK);
	const char* key = nullptr;
	EXPECT_EQ(describe.FindString("settings:keys", &key), B_OK);
	EXPECT_STREQ(key, "compression");
	type_code type;
	int32 count = 0;
	EXPECT_EQ(describe.GetInfo("settings:keys", &type, &count), B_OK);
	EXPECT_EQ(count, 1);
	int32 value = 0;
	EXPECT_EQ(describe.FindInt32("compression:type", &value), B_OK);
	EXPECT_EQ(uint32(value), uint32(B_INT32_TYPE));
	// The range is two values under one name, the lowest at index 0 and the highest at index 1.
	// Starting at -1 keeps an unfilled low from passing as 0.
	int32 low = -1, high = -1;
	EXPECT_EQ(describe.FindInt32("compression:range", 0, &low), B_OK);
	EXPECT_EQ(describe.FindInt32("compression:range", 1, &high), B_OK);
	EXPECT_EQ(low, 0);
	EXPECT_EQ(high, 9);
	EXPECT_EQ(describe.FindInt32("compression:default", &value), B_OK);
	EXPECT_EQ(value, 1);
	const char* help = nullptr;
	EXPECT_EQ(describe.FindString("compression:help", &help), B_OK);
	EXPECT_GT(strlen(help), 10u);
}
