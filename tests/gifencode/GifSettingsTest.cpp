// The GIF settings record, its file and the ioExtension keys.
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "GifEncodeSupport.h"
#include "GifSettings.h"
#include "TestFiles.h"
#include "TypeConstants.h"

namespace {

// Points the user settings directory at a fresh temporary directory and
// starts from the add-on-wide state of a freshly loaded add-on.
class GifSettingsTest : public testing::Test {
protected:
	void SetUp() override
	{
		fConfig = MakeTempDir("gif-settings");
		setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
		ResetSettingsForTesting();
	}

	void TearDown() override { ResetSettingsForTesting(); }

	std::string SettingsDir() const { return fConfig + "/transkit"; }
	std::string SettingsFile() const { return SettingsDir() + "/KX_Wicket"; }

	void WriteSettingsFile(const std::vector<uint8>& bytes)
	{
		mkdir(SettingsDir().c_str(), 0700);
		WriteFileBytes(SettingsFile(), bytes);
	}

	static GifSettings Loaded()
	{
		GifSettings settings;
		settings.palette = 99;
		settings.padding[0] = 0x5A;
		LoadSettings(&settings);
		return settings;
	}

	std::string fConfig;
};

std::vector<uint8> Bytes(const GifSettings& settings)
{
	const uint8* start = reinterpret_cast<const uint8*>(&settings);
	return std::vector<uint8>(start, start + sizeof(settings));
}

// The 20 bytes of a record, little-endian, as the file holds them.
std::vector<uint8> Record(int32 transparency, int32 palette, int32 threshold, Rgba key,
	uint8 interlace, uint8 dither)
{
	std::vector<uint8> bytes;
	for (int32 value : {transparency, palette, threshold}) {
		for (int shift = 0; shift < 32; shift += 8)
			bytes.push_back(uint8(uint32(value) >> shift));
	}
	bytes.insert(bytes.end(), {key.red, key.green, key.blue, key.alpha, interlace, dither, 0, 0});
	return bytes;
}

const std::vector<uint8> kDefaults = Record(2, 0, 128, Rgba{0, 255, 255, 0}, 0, 0);

TEST_F(GifSettingsTest, DefaultsWithoutFile)
{
	EXPECT_EQ(Bytes(Loaded()), kDefaults);
	EXPECT_EQ(Bytes(GifSettings()), kDefaults);
}

TEST_F(GifSettingsTest, ShortFileReplacesOnlyLeadingBytes)
{
	std::vector<uint8> file = Record(1, 3, 0, Rgba{}, 0, 0);
	file.resize(8);
	WriteSettingsFile(file);
	EXPECT_EQ(Bytes(Loaded()), Record(1, 3, 128, Rgba{0, 255, 255, 0}, 0, 0));
}

TEST_F(GifSettingsTest, LongFileGivesOnlyItsFirstTwentyBytes)
{
	std::vector<uint8> file = Record(0, 2, 77, Rgba{1, 2, 3, 4}, 1, 1);
	file.insert(file.end(), 10, 0xFF);
	WriteSettingsFile(file);
	EXPECT_EQ(Bytes(Loaded()), Record(0, 2, 77, Rgba{1, 2, 3, 4}, 1, 1));
}

TEST_F(GifSettingsTest, FileCreatedAfterFirstLoadIsIgnored)
{
	mkdir(SettingsDir().c_str(), 0700);
	EXPECT_EQ(Bytes(Loaded()), kDefaults);
	WriteSettingsFile(Record(0, 1, 5, Rgba{}, 1, 0));
	EXPECT_EQ(Bytes(Loaded()), kDefaults);
	// A freshly loaded add-on reads it.
	ResetSettingsForTesting();
	EXPECT_EQ(Bytes(Loaded()), Record(0, 1, 5, Rgba{}, 1, 0));
}

TEST_F(GifSettingsTest, MissingDirectoryIsLookedForAgain)
{
	EXPECT_EQ(Bytes(Loaded()), kDefaults);
	WriteSettingsFile(Record(0, 1, 5, Rgba{}, 1, 0));
	EXPECT_EQ(Bytes(Loaded()), Record(0, 1, 5, Rgba{}, 1, 0));
	// Read once: later changes on disk go unseen.
	WriteSettingsFile(kDefaults);
	EXPECT_EQ(Bytes(Loaded()), Record(0, 1, 5, Rgba{}, 1, 0));
}

TEST_F(GifSettingsTest, SharedRecordChangesReachLaterLoads)
{
	GifSettings changed;
	changed.palette = 2;
	ReplaceSharedSettings(changed);
	EXPECT_EQ(Loaded().palette, 2);
	ChangeSharedSettings([](GifSettings& settings) { settings.dither = 1; });
	EXPECT_EQ(Bytes(Loaded()), Record(2, 2, 128, Rgba{0, 255, 255, 0}, 0, 1));
}

TEST_F(GifSettingsTest, SaveWritesExactlyTheRecord)
{
	GifSettings settings;
	settings.transparency = 1;
	settings.palette = 3;
	settings.threshold = -7;
	settings.chromakey = rgb_color{9, 8, 7, 6};
	settings.interlace = 1;
	SaveSettings(settings);   // creates the directory
	EXPECT_EQ(ReadFileBytes(SettingsFile()), Record(1, 3, -7, Rgba{9, 8, 7, 6}, 1, 0));

	// A longer file is truncated to the 20 bytes.
	std::vector<uint8> longer(64, 0xAB);
	WriteFileBytes(SettingsFile(), longer);
	SaveSettings(GifSettings());
	EXPECT_EQ(ReadFileBytes(SettingsFile()), kDefaults);

	SaveSettings(settings);
	ResetSettingsForTesting();
	EXPECT_EQ(Bytes(Loaded()), Bytes(settings));
}

TEST_F(GifSettingsTest, SaveFailuresPassSilently)
{
	// The settings directory's place is taken by a file.
	WriteFileBytes(SettingsDir(), {1, 2, 3});
	SaveSettings(GifSettings());
	EXPECT_EQ(ReadFileBytes(SettingsDir()), (std::vector<uint8>{1, 2, 3}));
	EXPECT_EQ(Bytes(Loaded()), kDefaults);
}

struct KeyCase {
	const char* name;
	void (*fill)(BMessage&);
	std::vector<uint8> expected;
};

const KeyCase kKeyCases[] = {
	{"no keys", [](BMessage&) {}, kDefaults},
	{"palette 7 is stored unchecked", [](BMessage& m) { m.AddInt32("palette", 7); },
		Record(2, 7, 128, Rgba{0, 255, 255, 0}, 0, 0)},
	{"any int32 transparency and threshold",
		[](BMessage& m) {
			m.AddInt32("transparency", -1);
			m.AddInt32("threshold", 1000);
		},
		Record(-1, 0, 1000, Rgba{0, 255, 255, 0}, 0, 0)},
	{"booleans", [](BMessage& m) {
			m.AddBool("dither", true);
			m.AddBool("interlace", true);
		},
		Record(2, 0, 128, Rgba{0, 255, 255, 0}, 1, 1)},
	{"dither as int32 is passed over", [](BMessage& m) { m.AddInt32("dither", 1); }, kDefaults},
	{"palette as bool is passed over", [](BMessage& m) { m.AddBool("palette", true); },
		kDefaults},
	{"chromakey of three bytes is passed over",
		[](BMessage& m) {
			const uint8 key[3] = {1, 2, 3};
			m.AddData("chromakey", B_RGB_COLOR_TYPE, key, 3);
		},
		kDefaults},
	{"chromakey of eight bytes gives its first four",
		[](BMessage& m) {
			const uint8 key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
			m.AddData("chromakey", B_RGB_COLOR_TYPE, key, 8);
		},
		Record(2, 0, 128, Rgba{1, 2, 3, 4}, 0, 0)},
	{"chromakey of another type is passed over",
		[](BMessage& m) {
			const uint8 key[4] = {1, 2, 3, 4};
			m.AddData("chromakey", B_INT32_TYPE, key, 4);
		},
		kDefaults},
};

TEST_F(GifSettingsTest, ExtensionKeysAndTheirTypes)
{
	for (const KeyCase& entry : kKeyCases) {
		SCOPED_TRACE(entry.name);
		BMessage message;
		entry.fill(message);
		GifSettings settings;
		ApplyExtensionSettings(&message, &settings);
		EXPECT_EQ(Bytes(settings), entry.expected);
		// The shared record never takes a call's overrides.
		EXPECT_EQ(Bytes(Loaded()), kDefaults);
	}
	GifSettings settings;
	ApplyExtensionSettings(nullptr, &settings);
	EXPECT_EQ(Bytes(settings), kDefaults);
}

}  // namespace
