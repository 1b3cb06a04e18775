// transkit with the PNG add-on: listed, naming PNG files, PNG output in the
// smallest colour type with the pixels of the input, one call equal to two.
#include <gtest/gtest.h>

#include "PngTestSupport.h"
#include "TestFiles.h"

namespace {

class PngHost : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("png-host");
		ASSERT_FALSE(fDir.empty());
	}

	std::string fDir;
};

}  // namespace

TEST_F(PngHost, ListedAndNamedByIdentify)
{
	CommandResult list = RunTranskit({"list"});
	EXPECT_EQ(list.exitCode, 0);
	EXPECT_NE(list.out.find("Bramble: PNG Translator, version 100"), std::string::npos) << list.out;
	CommandResult identify
		= RunTranskit({"identify", "--json", SourcePath("tests/fixtures/png/git-logo.png")});
	EXPECT_EQ(identify.exitCode, 0);
	EXPECT_NE(identify.out.find("\"addon\":\"Bramble\",\"type\":\"PNG \""), std::string::npos)
		<< identify.out;
}

TEST_F(PngHost, PngOutputIsSmallestAndKeepsThePixels)
{
	// sunset.bits has many colours and some alpha; plain.gif a small
	// palette; XPM through bits.
	struct Case {
		const char* input;
		int colorType;
	};
	const Case cases[] = {
		{"samples/sunset.bits", PNG_COLOR_TYPE_RGB_ALPHA},
		{"samples/plain.gif", PNG_COLOR_TYPE_PALETTE},
		{"samples/xpm-transparency.xpm", PNG_COLOR_TYPE_PALETTE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.input);
		std::string png = fDir + "/out.png";
		std::string bits = fDir + "/out.bits";
		ASSERT_EQ(RunTranskit({"translate", "--to", "png", SourcePath(c.input), png}).exitCode, 0);
		ASSERT_EQ(RunTranskit({"translate", "--to", "bits", SourcePath(c.input), bits}).exitCode,
			0);
		PngRead read = ReadPngWithLibpng(ReadFileBytes(png));
		ASSERT_TRUE(read.ok);
		EXPECT_EQ(read.colorType, c.colorType);
		EXPECT_EQ(BitmapOfBgra(read.width, read.height, read.bgra), ReadFileBytes(bits));

		// One call equals the two steps through a bitmap file.
		std::string twoStep = fDir + "/two.png";
		ASSERT_EQ(RunTranskit({"translate", "--to", "png", bits, twoStep}).exitCode, 0);
		EXPECT_EQ(ReadFileBytes(twoStep), ReadFileBytes(png));
	}

	// The compression level reaches the add-on; a level out of range is a
	// usage error, and nothing is written.
	std::string stored = fDir + "/stored.png";
	ASSERT_EQ(RunTranskit({"translate", "--set", "compression=0", "--to", "png",
							  SourcePath("samples/sunset.bits"), stored})
				  .exitCode,
		0);
	std::string smallest = fDir + "/smallest.png";
	ASSERT_EQ(RunTranskit({"translate", "--set", "compression=9", "--to", "png",
							  SourcePath("samples/sunset.bits"), smallest})
				  .exitCode,
		0);
	EXPECT_GT(ReadFileBytes(stored).size(), ReadFileBytes(smallest).size());
	CommandResult bad = RunTranskit({"translate", "--set", "compression=12", "--to", "png",
		SourcePath("samples/sunset.bits"), fDir + "/bad.png"});
	EXPECT_EQ(bad.exitCode, 2);
	EXPECT_TRUE(ReadFileBytes(fDir + "/bad.png").empty());
}

TEST_F(PngHost, PngInputToEveryType)
{
	std::string png = SourcePath("samples/sunset.png");
	std::string bits = fDir + "/sunset.bits";
	ASSERT_EQ(RunTranskit({"translate", "--to", "bits", png, bits}).exitCode, 0);
	EXPECT_EQ(ReadFileBytes(bits), ReadFileBytes(SourcePath("samples/sunset.bits")));
	for (const char* type : {"xpm", "gif"}) {
		SCOPED_TRACE(type);
		std::string one = fDir + "/one." + type;
		std::string two = fDir + "/two." + type;
		ASSERT_EQ(RunTranskit({"translate", "--to", type, png, one}).exitCode, 0);
		ASSERT_EQ(RunTranskit({"translate", "--to", type, bits, two}).exitCode, 0);
		EXPECT_EQ(ReadFileBytes(one), ReadFileBytes(two));
	}
}
