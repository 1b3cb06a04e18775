// The GIF add-on's Identify and Translate routing, through the built module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "FrontFixtures.h"
#include "TestFiles.h"
#include "TestStream.h"

namespace {

constexpr uint32 kGif = FourCC("GIF "), kBits = FourCC("bits"), kKmed = FourCC("kmed");

// Gives each test its own LoadedAddOn for Wicket and a process environment without GIF_DEBUG. The
// member is constructed before SetUp runs, so loading has already been tried when the variable is
// removed.
class GifFront : public testing::Test {
protected:
	void SetUp() override
	{
		unsetenv("GIF_DEBUG");
		ASSERT_TRUE(fWicket.IsLoaded());
	}

	// Wraps the bytes in a new stream for each call, so no read position carries over. Tests that
	// need the read count build their stream themselves.
	status_t Identify(const std::string& bytes, uint32 outType, translator_info* info)
	{
		TestStream stream = TestStream::FromString(bytes);
		return fWicket.Identify(&stream, nullptr, nullptr, info, outType);
	}

	LoadedAddOn fWicket{"Wicket"};
};

}  // namespace

TEST_F(GifFront, IdentifiesGifForEveryAcceptedOutputType)
{
	for (uint32 outType : {uint32(0), kBits, kGif, kKmed}) {
		SCOPED_TRACE(outType);
		translator_info info{};
		// A marker value: Identify must leave the translator field as the caller set it.
		info.translator = 9;
		ASSERT_EQ(Identify(TinyGif(), outType, &info), B_OK);
		EXPECT_EQ(info.type, kGif);
		// The group follows the requested output: kmed only when kmed is asked for, otherwise
		// bits, also for type 0 and for GIF itself.
		EXPECT_EQ(info.group, outType == kKmed ? kKmed : kBits);
		EXPECT_EQ(info.quality, 1.0f);
		EXPECT_EQ(info.capability, 1.0f);
		EXPECT_STREQ(info.name, "GIF image");
		EXPECT_STREQ(info.MIME, "image/gif");
		EXPECT_EQ(info.translator, 9);
	}
}

TEST_F(GifFront, AnyVersionAfterGifIsAccepted)
{
	translator_info info{};
	// Only the version characters differ from a normal GIF; the rest of the stream is complete.
	EXPECT_EQ(Identify(TinyGif("GIF8x9"), 0, &info), B_OK);
	EXPECT_EQ(info.type, kGif);
}

TEST_F(GifFront, OtherOutputTypesAreRefusedWithoutReading)
{
	TestStream stream = TestStream::FromString(TinyGif());
	translator_info info{};
	EXPECT_EQ(fWicket.Identify(&stream, nullptr, nullptr, &info, FourCC("XPM ")), B_NO_TRANSLATOR);
	// A read count of zero shows that the output type is checked before the stream is touched.
	EXPECT_EQ(stream.ReadCount(), 0);
}

TEST_F(GifFront, ShortOrCutGifsFallToTheBitmapTest)
{
	translator_info info{};
	EXPECT_EQ(Identify("GIF8", 0, &info), B_NO_TRANSLATOR);
	// The literal is passed as a C string and ends at its zero byte, so the stream holds seven
	// bytes: the signature and one byte of the screen descriptor.
	EXPECT_EQ(Identify("GIF89a\x01\x00", 0, &info), B_NO_TRANSLATOR);
	// A global map cut short.
	EXPECT_EQ(Identify(TinyGif().substr(0, 16), 0, &info), B_NO_TRANSLATOR);
}

TEST_F(GifFront, BitmapStreamsGetTheBitmapRow)
{
	// With inclusive edges a frame of all zeros is one pixel: four bytes a row and four bytes of
	// data.
	std::string bits = BitmapHeaderBytes(0, 0, 0, 0, 4, 0x2008, 4) + std::string(4, '\0');
	for (uint32 outType : {kGif, kKmed, uint32(0)}) {
		translator_info info{};
		ASSERT_EQ(Identify(bits, outType, &info), B_OK);
		EXPECT_EQ(info.type, kBits);
		EXPECT_EQ(info.group, kBits);
		EXPECT_EQ(info.quality, 0.4f);
		EXPECT_EQ(info.capability, 0.6f);
		// 8200 is the colour space 0x2008 in decimal.
		EXPECT_STREQ(info.name, "Be Bitmap Format, type 8200");
		EXPECT_STREQ(info.MIME, "image/x-be-bitmap");
	}
	translator_info info{};
	// The left edge 1 lies beyond the right edge 0. The magic matches but the frame is impossible,
	// so the answer is B_ILLEGAL_DATA and not B_NO_TRANSLATOR.
	EXPECT_EQ(Identify(BitmapHeaderBytes(1, 0, 0, 0, 4, 0x2008, 4), 0, &info), B_ILLEGAL_DATA);
}

TEST_F(GifFront, DebugSwitchPrintsGiflibsRefusalAndStaysOn)
{
	// A header without pixel data; Identify accepts it, so it does not need the pixels.
	std::string bits = BitmapHeaderBytes(0, 0, 0, 0, 4, 0x0008, 4);
	translator_info info{};

	// First the quiet case: the same refusal by giflib prints nothing until the variable has been
	// set.
	testing::internal::CaptureStderr();
	EXPECT_EQ(Identify(bits, kGif, &info), B_OK);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	setenv("GIF_DEBUG", "", 1);
	struct Case {
		std::string bytes;
		const char* printed;
	};
	const Case cases[] = {
		{bits, "\nGIF-LIB error: Given file is NOT GIF file.\n"},
		{"GIF8", "\nGIF-LIB error: Failed to Read from given file.\n"},
		// giflib 5 names a cut screen descriptor differently; it is a failed read.
		{"GIF89a\x01\x00", "\nGIF-LIB error: Failed to Read from given file.\n"},
	};
	for (const Case& c : cases) {
		testing::internal::CaptureStderr();
		// The status is left unchecked because only the printed text matters here. Each stream is
		// tried as a GIF first, which is why even a valid bitmap prints a refusal.
		Identify(c.bytes, 0, &info);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
	}

	// Removing the variable does not silence the add-on: once seen, the switch stays on, and the
	// bitmap below still prints giflib's refusal.
	unsetenv("GIF_DEBUG");
	testing::internal::CaptureStderr();
	EXPECT_EQ(Identify(bits, kGif, &info), B_OK);
	EXPECT_EQ(info.type, kBits);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"\nGIF-LIB error: Given file is NOT GIF file.\n");

	// A GIF identifies silently.
	testing::internal::CaptureStderr();
	EXPECT_EQ(Identify(TinyGif(), kBits, &info), B_OK);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Routing goes by the type in translator_info and the requested type, not by content: the input is
// a GIF even in the cases that call it a bitmap.
TEST_F(GifFront, TranslateRoutes)
{
	translator_info gif{};
	gif.type = kGif;
	translator_info bits{};
	bits.type = kBits;
	struct Case {
		const translator_info* in;
		uint32 outType;
		status_t status;
	};
	const Case refused[] = {
		{&bits, kKmed, B_NO_TRANSLATOR},
		{&gif, 0, B_NO_TRANSLATOR},
		{&gif, FourCC("XPM "), B_NO_TRANSLATOR},
		{&bits, FourCC("XPM "), B_NO_TRANSLATOR},
	};
	for (const Case& c : refused) {
		TestStream in = TestStream::FromString(TinyGif());
		TestStream out;
		EXPECT_EQ(fWicket.Translate(&in, c.in, nullptr, c.outType, &out), c.status);
		// A refused pair must leave both streams alone, with nothing read and nothing written.
		EXPECT_EQ(in.ReadCount(), 0);
		EXPECT_TRUE(out.Data().empty());
	}

	// The same type in and out copies the stream unchanged.
	for (const translator_info* info : {&gif, &bits}) {
		// The GIF bytes are copied even when the info says bits, so a same-type copy does not
		// check the data.
		TestStream in = TestStream::FromString(TinyGif());
		TestStream out;
		EXPECT_EQ(fWicket.Translate(&in, info, nullptr, info->type, &out), B_OK);
		EXPECT_EQ(out.Data(), in.Data());
	}
	// Type 0 in and out also counts as the same type, so text that is no image at all is copied
	// through.
	translator_info none{};
	TestStream in = TestStream::FromString("anything");
	TestStream out;
	EXPECT_EQ(fWicket.Translate(&in, &none, nullptr, 0, &out), B_OK);
	EXPECT_EQ(out.Text(), "anything");
}

namespace {

// A host's stream that throws instead of answering.
template<typename Thrown>
class ThrowingStream : public BPositionIO {
public:
	ssize_t Read(void*, size_t) override { throw Thrown("read"); }
	ssize_t Write(const void*, size_t) override { throw Thrown("write"); }
	ssize_t ReadAt(off_t, void*, size_t) override { throw Thrown("read"); }
	ssize_t WriteAt(off_t, const void*, size_t) override { throw Thrown("write"); }
	off_t Seek(off_t, uint32) override { throw Thrown("seek"); }
	off_t Position() const override { throw Thrown("position"); }
};

// ThrowingStream builds what it throws from a string, which std::bad_alloc does not accept.
// Deriving from it adds that constructor while a handler for std::bad_alloc still matches.
struct NoMemory : std::bad_alloc {
	explicit NoMemory(const char*) { }
};

}  // namespace

// The kind of exception decides the status: std::bad_alloc becomes B_NO_MEMORY and another
// standard exception B_ERROR.
TEST_F(GifFront, NothingThrownLeavesTheAddOn)
{
	translator_info bits{};
	bits.type = kBits;
	ThrowingStream<NoMemory> noMemory;
	ThrowingStream<std::runtime_error> failing;
	TestStream out;
	EXPECT_EQ(fWicket.Translate(&noMemory, &bits, nullptr, kGif, &out), B_NO_MEMORY);
	EXPECT_EQ(fWicket.Translate(&failing, &bits, nullptr, kGif, &out), B_ERROR);
	EXPECT_TRUE(out.Data().empty());
}

// The same for every add-on and both calls that take a stream: what a host's
// stream throws ends as a status, never crossing the boundary.
TEST(AddOnBoundary, NothingThrownLeavesAnyAddOn)
{
	const uint32 kXpm = 'XPM ';
	const uint32 kPng = 'PNG ';
	struct Case {
		const char* addOn;
		uint32 inType;
		uint32 outType;
	};
	// Sorrel and Bramble are driven both ways, decoding and encoding, since each direction uses
	// the stream in its own code; Wicket is driven as an encoder.
	const Case cases[] = {
		{"Wicket", kBits, kGif},
		{"Sorrel", kBits, kXpm},
		{"Sorrel", kXpm, kBits},
		{"Bramble", kBits, kPng},
		{"Bramble", kPng, kBits},
	};
	for (const Case& c : cases) {
		LoadedAddOn addOn(c.addOn);
		ASSERT_TRUE(addOn.IsLoaded()) << c.addOn;
		translator_info info{};
		info.type = c.inType;
		ThrowingStream<NoMemory> noMemory;
		ThrowingStream<std::runtime_error> failing;
		TestStream out;
		EXPECT_EQ(addOn.Translate(&noMemory, &info, nullptr, c.outType, &out), B_NO_MEMORY)
			<< c.addOn;
		EXPECT_EQ(addOn.Translate(&failing, &info, nullptr, c.outType, &out), B_ERROR) << c.addOn;
		translator_info identified{};
		// Identify is given the same output type as Translate, one that the add-on accepts, so it
		// goes on to use the stream and meets the exception.
		EXPECT_EQ(addOn.Identify(&noMemory, nullptr, nullptr, &identified, c.outType), B_NO_MEMORY)
			<< c.addOn;
		EXPECT_EQ(addOn.Identify(&failing, nullptr, nullptr, &identified, c.outType), B_ERROR)
			<< c.addOn;
		// Both Translate calls share out, so this one check covers the two failures.
		EXPECT_TRUE(out.Data().empty()) << c.addOn;
	}
}
