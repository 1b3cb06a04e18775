// The JPEG add-on as a host drives it: Juniper.so loaded, its nine symbols
// called, streams that fail on cue; and through transkit: listed, named by
// identify with its details, hostile files refused with no output and what
// the user had left alone, the type names on every verb.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "JpegTestSupport.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kJpeg = FourCC("JPEG"), kBits = FourCC("bits");

std::string Seed(const char* name)
{
	return SourcePath(std::string("fuzz/corpus/juniper/") + name);
}

int32 IntOf(const BMessage& message, const char* name)
{
	int32 value = -1;
	message.FindInt32(name, &value);
	return value;
}

std::string TextOf(const BMessage& message, const char* name)
{
	const char* text = nullptr;
	return message.FindString(name, &text) == B_OK && text != nullptr ? text : "(none)";
}

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

// An 8 x 8 grey JPEG of 12-bit samples (extended sequential, SOF1), written
// out by hand as no tool here writes one: a 16-bit quantisation table of
// ones, a DC and an AC Huffman table of one 1-bit code each (difference 0,
// end of block), and one block of mid grey.
std::vector<uint8> TwelveBitJpeg()
{
	std::vector<uint8> file = {0xFF, 0xD8};
	auto segment = [&](uint8 marker, std::vector<uint8> body) {
		size_t length = body.size() + 2;
		file.insert(file.end(), {0xFF, marker, uint8(length >> 8), uint8(length)});
		file.insert(file.end(), body.begin(), body.end());
	};
	std::vector<uint8> table = {0x10};
	for (int i = 0; i < 64; i++)
		table.insert(table.end(), {0x00, 0x01});
	segment(0xDB, table);
	segment(0xC1, {12, 0, 8, 0, 8, 1, 1, 0x11, 0});
	std::vector<uint8> oneCode = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	for (uint8 tableClass : {0x00, 0x10}) {
		std::vector<uint8> huffman = {tableClass};
		huffman.insert(huffman.end(), oneCode.begin(), oneCode.end());
		segment(0xC4, huffman);
	}
	segment(0xDA, {1, 1, 0x00, 0, 63, 0});
	file.insert(file.end(), {0x3F, 0xFF, 0xD9});
	return file;
}

class JpegAddOn : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fJuniper.IsLoaded());
		fDir = MakeTempDir("jpeg-addon");
		ASSERT_FALSE(fDir.empty());
	}

	status_t Translate(const std::vector<uint8>& bytes, uint32 inType, uint32 outType,
		TestStream* destination, BMessage* settings = nullptr)
	{
		TestStream in(bytes);
		translator_info info{};
		info.type = inType;
		return fJuniper.Translate(&in, &info, settings, outType, destination);
	}

	LoadedAddOn fJuniper{"Juniper"};
	std::string fDir;
};

}  // namespace

TEST_F(JpegAddOn, TablesIdentifyAndVocabulary)
{
	EXPECT_STREQ(fJuniper.name, "JPEG Translator");
	EXPECT_EQ(fJuniper.inputFormats[0].type, kJpeg);
	EXPECT_STREQ(fJuniper.inputFormats[0].MIME, "image/jpeg");
	EXPECT_EQ(fJuniper.outputFormats[0].type, kJpeg);

	// A JPEG is named with its details; a PNG, and data that only starts
	// like a JPEG, are not.
	TestStream jpeg(ReadFileBytes(Seed("exif-orientation-6.jpg")));
	BMessage details;
	details.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	translator_info info{};
	ASSERT_EQ(fJuniper.Identify(&jpeg, nullptr, &details, &info, 0), B_OK);
	EXPECT_EQ(info.type, kJpeg);
	EXPECT_EQ(IntOf(details, B_TRANSLATOR_EXT_DETAIL_WIDTH), 40);
	EXPECT_EQ(IntOf(details, B_TRANSLATOR_EXT_DETAIL_HEIGHT), 30);
	EXPECT_EQ(IntOf(details, B_TRANSLATOR_EXT_DETAIL_COMPONENTS), 3);
	EXPECT_EQ(IntOf(details, B_TRANSLATOR_EXT_DETAIL_ORIENTATION), 6);
	EXPECT_EQ(TextOf(details, B_TRANSLATOR_EXT_DETAIL_SUBSAMPLING), "4:2:0");
	bool progressive = true;
	EXPECT_EQ(details.FindBool(B_TRANSLATOR_EXT_DETAIL_PROGRESSIVE, &progressive), B_OK);
	EXPECT_FALSE(progressive);
	TestStream png(ReadFileBytes(SourcePath("tests/fixtures/png/git-logo.png")));
	EXPECT_EQ(fJuniper.Identify(&png, nullptr, nullptr, &info, 0), B_NO_TRANSLATOR);
	TestStream header({0xFF, 0xD8, 0xFF, 0xE0, 0x00});
	EXPECT_EQ(fJuniper.Identify(&header, nullptr, nullptr, &info, 0), B_ILLEGAL_DATA);

	BMessage describe;
	describe.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
	ASSERT_EQ(fJuniper.GetConfigMessage(&describe), B_OK);
	std::vector<std::string> keys;
	const char* key = nullptr;
	for (int32 i = 0; describe.FindString(B_TRANSLATOR_EXT_SETTINGS_KEYS, i, &key) == B_OK; i++)
		keys.push_back(key);
	EXPECT_EQ(keys,
		(std::vector<std::string>{"quality", "progressive", "subsampling", "orientation",
			"background", "damaged"}));
	EXPECT_EQ(IntOf(describe, "quality:default"), 90);
}

TEST_F(JpegAddOn, FailingStreamsEndInTheirStatus)
{
	std::vector<uint8> jpeg = ReadFileBytes(Seed("baseline.jpg"));
	// The output refuses a write, or takes only part of one.
	TestStream refused;
	refused.FailWritesFrom(1, B_IO_ERROR);
	EXPECT_EQ(Translate(jpeg, kJpeg, kBits, &refused), B_IO_ERROR);
	std::vector<uint8> bits = ReadFileBytes(Seed("rgba-5x3.bits"));
	TestStream full;
	full.FailWritesFrom(1, B_DEVICE_FULL);
	EXPECT_EQ(Translate(bits, kBits, kJpeg, &full), B_DEVICE_FULL);
	// The input fails on its second read.
	TestStream out;
	TestStream in(jpeg);
	in.FailRead(2, B_IO_ERROR);
	in.LimitReads(200);
	translator_info info{};
	info.type = kJpeg;
	EXPECT_EQ(fJuniper.Translate(&in, &info, nullptr, kBits, &out), B_IO_ERROR);
	// A bitmap whose rows end early is bad data.
	std::vector<uint8> cut(bits.begin(), bits.end() - 8);
	TestStream written;
	EXPECT_EQ(Translate(cut, kBits, kJpeg, &written), B_ILLEGAL_DATA);
}

TEST_F(JpegAddOn, LimitsAreMetBeforeAllocating)
{
	// 40 x 30 and 5 x 3 over a limit of 14 pixels; the message names it.
	for (const auto& [file, inType, outType] :
		{std::tuple{"baseline.jpg", kJpeg, kBits}, std::tuple{"rgba-5x3.bits", kBits, kJpeg}}) {
		SCOPED_TRACE(file);
		BMessage settings;
		settings.AddInt64(B_TRANSLATION_MAX_PIXELS, 14);
		TestStream out;
		EXPECT_EQ(Translate(ReadFileBytes(Seed(file)), inType, outType, &out, &settings),
			B_LIMIT_REACHED);
		EXPECT_EQ(TextOf(settings, B_TRANSLATION_LIMIT_EXCEEDED), B_TRANSLATION_MAX_PIXELS);
		EXPECT_TRUE(out.Data().empty());
	}
}

TEST_F(JpegAddOn, HostileFilesEndInAClearStatusAndNoOutput)
{
	struct Case {
		const char* file;
		int exitCode;
		const char* words;
	};
	const Case cases[] = {
		{"huge-claim.jpg", 1, "more pixels than --max-pixels allows"},
		{"bogus-huffman.jpg", 1, "B_ILLEGAL_DATA"},
		{"zero-height.jpg", 1, "B_ILLEGAL_DATA"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		std::string out = fDir + "/out.png";
		std::string kept = fDir + "/kept.png";
		WriteFileBytes(kept, {'m', 'i', 'n', 'e'});
		for (const std::string& target : {out, kept}) {
			CommandResult result = RunTranskit({"translate", "--force", Seed(c.file), target});
			EXPECT_EQ(result.exitCode, c.exitCode);
			EXPECT_NE(result.err.find(std::string(c.file) + ": "), std::string::npos) << result.err;
			EXPECT_NE(result.err.find(c.words), std::string::npos) << result.err;
		}
		EXPECT_FALSE(Exists(out));
		EXPECT_EQ(ReadFileBytes(kept), (std::vector<uint8>{'m', 'i', 'n', 'e'}));
	}
	// A file that claims a side beyond JPEG's is not written at all.
	std::vector<uint8> rgba(size_t(70000) * 1 * 4, 255);
	std::string wide = fDir + "/wide.bits";
	WriteFileBytes(wide, MakeBitmapOfRgba(70000, 1, rgba));
	CommandResult result = RunTranskit({"translate", wide, fDir + "/wide.jpg"});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.err.find("wide.bits"), std::string::npos) << result.err;
	EXPECT_FALSE(Exists(fDir + "/wide.jpg"));
}

// libjpeg-turbo 2.1's 8-bit interface cannot decode 12-bit samples: such a
// file is named a JPEG with its details, and reading it fails with words
// that say why, no output and what the user had left alone.
TEST_F(JpegAddOn, TwelveBitSamplesAreNamedAndRefusedInWords)
{
	const std::vector<uint8> twelve = TwelveBitJpeg();
	TestStream probe(twelve);
	BMessage details;
	details.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	translator_info info{};
	ASSERT_EQ(fJuniper.Identify(&probe, nullptr, &details, &info, 0), B_OK);
	EXPECT_EQ(info.type, kJpeg);
	EXPECT_EQ(IntOf(details, B_TRANSLATOR_EXT_DETAIL_WIDTH), 8);
	EXPECT_EQ(IntOf(details, B_TRANSLATOR_EXT_DETAIL_BIT_DEPTH), 12);
	EXPECT_EQ(IntOf(details, B_TRANSLATOR_EXT_DETAIL_COMPONENTS), 1);

	BMessage settings;
	settings.AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
	TestStream out;
	EXPECT_EQ(Translate(twelve, kJpeg, kBits, &out, &settings), B_NO_TRANSLATOR);
	EXPECT_NE(TextOf(settings, B_TRANSLATOR_EXT_PROBLEM).find("12-bit"), std::string::npos);
	EXPECT_TRUE(out.Data().empty());

	const std::string file = fDir + "/twelve.jpg";
	WriteFileBytes(file, twelve);
	CommandResult identified = RunTranskit({"identify", file});
	EXPECT_EQ(identified.exitCode, 0) << identified.err;
	EXPECT_NE(identified.out.find("JPEG image"), std::string::npos) << identified.out;
	EXPECT_NE(identified.out.find("12-bit"), std::string::npos) << identified.out;
	const std::string kept = fDir + "/kept.png";
	WriteFileBytes(kept, {'m', 'i', 'n', 'e'});
	for (const std::string& target : {fDir + "/out.png", kept}) {
		CommandResult result = RunTranskit({"translate", "--force", file, target});
		EXPECT_EQ(result.exitCode, 1);
		EXPECT_NE(result.err.find("twelve.jpg: a JPEG of 12-bit samples"), std::string::npos)
			<< result.err;
	}
	EXPECT_FALSE(Exists(fDir + "/out.png"));
	EXPECT_EQ(ReadFileBytes(kept), (std::vector<uint8>{'m', 'i', 'n', 'e'}));
}

TEST_F(JpegAddOn, TypeNamesOnEveryVerb)
{
	CommandResult list = RunTranskit({"list"});
	EXPECT_NE(list.out.find("Juniper: JPEG Translator, version 100"), std::string::npos)
		<< list.out;
	CommandResult identify = RunTranskit({"identify", "--json", "--to", "jpg", Seed("grey.jpg")});
	EXPECT_EQ(identify.exitCode, 0);
	for (const char* field :
		{"\"addon\":\"Juniper\"", "\"type\":\"JPEG\"", "\"width\":40", "\"components\":1",
			"\"color_type\":\"grey\"", "\"progressive\":false", "\"orientation\":1"})
		EXPECT_NE(identify.out.find(field), std::string::npos) << field << " in " << identify.out;

	// translate by name and by extension, both ways; convert takes .jpg and
	// .jpeg inputs and names its outputs .jpeg.
	std::string gif = fDir + "/photo.gif";
	ASSERT_EQ(RunTranskit({"translate", "--to", "gif", Seed("baseline.jpg"), gif}).exitCode, 0);
	std::string back = fDir + "/back.jpg";
	ASSERT_EQ(RunTranskit({"translate", gif, back}).exitCode, 0);
	EXPECT_EQ(ReadFileBytes(back).at(0), 0xFF);
	std::string tree = MakeTempDir("jpeg-convert");
	WriteFileBytes(tree + "/a.jpg", ReadFileBytes(Seed("baseline.jpg")));
	WriteFileBytes(tree + "/b.JPEG", ReadFileBytes(Seed("progressive.jpg")));
	CommandResult convert = RunTranskit({"convert", "--to", "png", tree});
	EXPECT_EQ(convert.exitCode, 0) << convert.err;
	EXPECT_TRUE(Exists(tree + "/a.png"));
	EXPECT_TRUE(Exists(tree + "/b.png"));
	convert = RunTranskit({"convert", "--to", "jpeg", tree + "/a.png"});
	EXPECT_EQ(convert.exitCode, 0) << convert.err;
	EXPECT_TRUE(Exists(tree + "/a.jpeg"));
}
