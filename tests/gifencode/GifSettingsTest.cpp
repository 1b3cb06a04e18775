// The GIF settings record, its file and the ioExtension keys.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DebugSwitch.h"
#include "GifEncodeSupport.h"
#include "GifExtraSettings.h"
#include "GifSettings.h"
#include "GifSettingsRecord.h"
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
	SaveSettings(settings);  // creates the directory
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

// Every field a value of its own, each byte of the file distinct: the bytes
// are the fields in their order, the int32 ones low byte first.
TEST_F(GifSettingsTest, TheFileIsTheFieldsLittleEndianInTheirOrder)
{
	GifSettings distinct;
	distinct.transparency = 0x04030201;
	distinct.palette = 0x08070605;
	distinct.threshold = int32(0x8C0B0A09);
	distinct.chromakey = rgb_color{0x0D, 0x0E, 0x0F, 0x10};
	distinct.interlace = 0x11;
	distinct.dither = 0x12;
	distinct.padding[0] = 0x13;
	distinct.padding[1] = 0x14;
	const std::vector<uint8> expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
		0x0B, 0x8C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14};
	uint8 encoded[kGifSettingsRecordSize];
	EncodeGifSettings(distinct, encoded);
	EXPECT_EQ(std::vector<uint8>(encoded, encoded + sizeof(encoded)), expected);
	ASSERT_EQ(SaveSettings(distinct), B_OK);
	EXPECT_EQ(ReadFileBytes(SettingsFile()), expected);

	// Read back field by field, from the file too.
	GifSettings decoded;
	DecodeGifSettings(expected.data(), expected.size(), &decoded);
	ResetSettingsForTesting();
	for (const GifSettings& read : {decoded, Loaded()}) {
		EXPECT_EQ(read.transparency, 0x04030201);
		EXPECT_EQ(read.palette, 0x08070605);
		EXPECT_EQ(read.threshold, int32(0x8C0B0A09));
		EXPECT_EQ(read.chromakey.red, 0x0D);
		EXPECT_EQ(read.chromakey.green, 0x0E);
		EXPECT_EQ(read.chromakey.blue, 0x0F);
		EXPECT_EQ(read.chromakey.alpha, 0x10);
		EXPECT_EQ(read.interlace, 0x11);
		EXPECT_EQ(read.dither, 0x12);
		EXPECT_EQ(read.padding[0], 0x13);
		EXPECT_EQ(read.padding[1], 0x14);
	}

	// A file of 6 bytes: the palette's low half from it, its high half kept.
	GifSettings partial;
	partial.palette = int32(0xAABBCCDD);
	DecodeGifSettings(expected.data(), 6, &partial);
	EXPECT_EQ(partial.transparency, 0x04030201);
	EXPECT_EQ(uint32(partial.palette), 0xAABB0605u);
	EXPECT_EQ(partial.threshold, 128);
}

TEST_F(GifSettingsTest, SaveFailuresPassSilently)
{
	// The settings directory's place is taken by a file.
	WriteFileBytes(SettingsDir(), {1, 2, 3});
	SaveSettings(GifSettings());
	EXPECT_EQ(ReadFileBytes(SettingsDir()), (std::vector<uint8>{1, 2, 3}));
	EXPECT_EQ(Bytes(Loaded()), kDefaults);
}

// The names in the settings directory.
std::vector<std::string> DirectoryNames(const std::string& directory)
{
	std::vector<std::string> names;
	if (DIR* dir = opendir(directory.c_str()); dir != nullptr) {
		while (dirent* entry = readdir(dir)) {
			std::string name = entry->d_name;
			if (name != "." && name != "..")
				names.push_back(name);
		}
		closedir(dir);
	}
	std::sort(names.begin(), names.end());
	return names;
}

TEST_F(GifSettingsTest, SaveReplacesTheFileWholeAndKeepsItsPermissions)
{
	WriteSettingsFile(std::vector<uint8>(64, 0xAB));
	chmod(SettingsFile().c_str(), 0600);
	GifSettings settings;
	settings.palette = 2;
	SaveSettings(settings);
	EXPECT_EQ(ReadFileBytes(SettingsFile()), Bytes(settings));
	struct stat info;
	ASSERT_EQ(stat(SettingsFile().c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0600u);
	// No temporary file stays behind.
	EXPECT_EQ(DirectoryNames(SettingsDir()), std::vector<std::string>{"KX_Wicket"});
}

// What stands at the file's name when it is not a regular file: it is read
// as no file at all (the defaults, without waiting on a FIFO), and a save
// puts a regular file in its place, leaving what a link points to alone.
TEST_F(GifSettingsTest, OnlyARegularFileIsRead)
{
	struct Case {
		const char* name;
		void (*make)(const std::string& file, const std::string& target);
		bool replaced;  // a save puts the file in its place
	};
	const Case cases[] = {
		{"symbolic link",
			[](const std::string& file, const std::string& target) {
				ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
			},
			true},
		{"FIFO",
			[](const std::string& file, const std::string&) {
				ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
			},
			true},
		{"directory",
			[](const std::string& file, const std::string&) {
				ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
			},
			false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string directory = MakeTempDir("gif-settings-kind");
		setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
		ResetSettingsForTesting();
		std::string settingsDir = directory + "/transkit";
		std::string file = settingsDir + "/KX_Wicket";
		std::string target = directory + "/target";
		// The link's target holds a record that is not the defaults.
		const std::vector<uint8> targetBytes = Record(0, 1, 5, Rgba{1, 2, 3, 4}, 1, 1);
		WriteFileBytes(target, targetBytes);
		mkdir(settingsDir.c_str(), 0700);
		c.make(file, target);

		std::future<GifSettings> loaded = std::async(std::launch::async, Loaded);
		if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
			// Let the reader go before failing.
			int writer = open(file.c_str(), O_WRONLY | O_NONBLOCK);
			if (writer >= 0)
				close(writer);
			FAIL() << "reading the settings waited on the file";
		}
		EXPECT_EQ(Bytes(loaded.get()), kDefaults);

		GifSettings settings;
		settings.threshold = 77;
		SaveSettings(settings);
		EXPECT_EQ(ReadFileBytes(target), targetBytes);
		struct stat info;
		ASSERT_EQ(lstat(file.c_str(), &info), 0);
		EXPECT_EQ(S_ISREG(info.st_mode), c.replaced);
		if (c.replaced) {
			EXPECT_EQ(ReadFileBytes(file), Bytes(settings));
		}
		EXPECT_EQ(DirectoryNames(settingsDir), std::vector<std::string>{"KX_Wicket"});
	}
}

// A save that cannot write the whole record (here a file size limit of 10
// bytes, as "ulimit -f" sets, in a child process) leaves the previous file
// byte for byte and no temporary file.
TEST_F(GifSettingsTest, FailedSaveLeavesThePreviousFile)
{
	const std::vector<uint8> previous = Record(1, 3, 9, Rgba{5, 6, 7, 8}, 1, 0);
	WriteSettingsFile(previous);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		signal(SIGXFSZ, SIG_IGN);
		rlimit limit{10, 10};
		setrlimit(RLIMIT_FSIZE, &limit);
		SaveSettings(GifSettings());
		_exit(0);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(ReadFileBytes(SettingsFile()), previous);
	EXPECT_EQ(DirectoryNames(SettingsDir()), std::vector<std::string>{"KX_Wicket"});
}

// Loads racing saves see one of the records saved, never a file cut short
// or empty (which would give the defaults or a mix).
TEST_F(GifSettingsTest, RacingReadersSeeAWholeRecord)
{
	GifSettings first;
	first.palette = 1;
	first.threshold = 11;
	GifSettings second;
	second.palette = 3;
	second.threshold = 222;
	SaveSettings(first);
	std::atomic<bool> done{false};
	std::thread saver([&] {
		for (int i = 0; i < 300; i++)
			SaveSettings(i % 2 == 0 ? second : first);
		done = true;
	});
	std::atomic<int> loads{0};
	std::atomic<int> torn{0};
	std::vector<std::thread> readers;
	for (int r = 0; r < 2; r++) {
		readers.emplace_back([&] {
			while (!done) {
				ResetSettingsForTesting();
				GifSettings settings;
				LoadSettings(&settings);
				std::vector<uint8> bytes = Bytes(settings);
				if (bytes != Bytes(first) && bytes != Bytes(second))
					torn++;
				loads++;
			}
		});
	}
	saver.join();
	for (std::thread& reader : readers)
		reader.join();
	EXPECT_GT(loads, 0);
	EXPECT_EQ(torn, 0);
}

// A file holding values outside their meaningful ranges keeps them (their
// usual effect stays); under GIF_DEBUG a line names each such field.
TEST_F(GifSettingsTest, OutOfRangeFieldsAreKeptAndNamedWhenDebugging)
{
	const std::vector<uint8> file = Record(9, 7, -7, Rgba{1, 2, 3, 4}, 0, 0);
	for (bool debugging : {false, true}) {
		SCOPED_TRACE(debugging ? "GIF_DEBUG" : "no GIF_DEBUG");
		WriteSettingsFile(file);
		ResetSettingsForTesting();
		gDebugSwitch.ResetForTesting();
		if (debugging)
			setenv("GIF_DEBUG", "1", 1);
		else
			unsetenv("GIF_DEBUG");
		gDebugSwitch.Update();
		testing::internal::CaptureStderr();
		GifSettings settings = Loaded();
		std::string printed = testing::internal::GetCapturedStderr();
		EXPECT_EQ(Bytes(settings), file);
		EXPECT_EQ(printed,
			debugging ? "GIF settings file: palette 7 is outside 0...4, used as it stands\n"
						"GIF settings file: transparency 9 is outside 0...2, used as it stands\n"
						"GIF settings file: threshold -7 is outside 0...256, used as it stands\n"
					  : "");
	}
	// Values within the ranges give no line.
	WriteSettingsFile(Record(1, 3, 256, Rgba{}, 1, 1));
	ResetSettingsForTesting();
	testing::internal::CaptureStderr();
	Loaded();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	unsetenv("GIF_DEBUG");
	gDebugSwitch.ResetForTesting();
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
	{"booleans",
		[](BMessage& m) {
			m.AddBool("dither", true);
			m.AddBool("interlace", true);
		},
		Record(2, 0, 128, Rgba{0, 255, 255, 0}, 1, 1)},
	{"dither as int32 is passed over", [](BMessage& m) { m.AddInt32("dither", 1); }, kDefaults},
	{"palette as bool is passed over", [](BMessage& m) { m.AddBool("palette", true); }, kDefaults},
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

// The settings of one call alone: a speed outside 1 ... 10 gives the default,
// a loop count is clamped to -1 (no loop block) ... 65535.
TEST(GifExtraSettingsTest, SpeedAndLoopOutsideTheirRanges)
{
	struct Case {
		const char* name;
		void (*fill)(BMessage&);
		int32 speed;
		int32 loop;
	};
	const Case cases[] = {
		{"neither", [](BMessage&) {}, 4, 0},
		{"speed 1 and loop 3",
			[](BMessage& m) {
				m.AddInt32("speed", 1);
				m.AddInt32("loop", 3);
			},
			1, 3},
		{"speed 10 and loop 65535",
			[](BMessage& m) {
				m.AddInt32("speed", 10);
				m.AddInt32("loop", 65535);
			},
			10, 65535},
		{"speed 0 and loop -1",
			[](BMessage& m) {
				m.AddInt32("speed", 0);
				m.AddInt32("loop", -1);
			},
			4, -1},
		{"speed 11 and loop 65536",
			[](BMessage& m) {
				m.AddInt32("speed", 11);
				m.AddInt32("loop", 65536);
			},
			4, 65535},
		{"the int32 ends",
			[](BMessage& m) {
				m.AddInt32("speed", INT32_MIN);
				m.AddInt32("loop", INT32_MIN);
			},
			4, -1},
		{"loop INT32_MAX", [](BMessage& m) { m.AddInt32("loop", INT32_MAX); }, 4, 65535},
		{"mistyped",
			[](BMessage& m) {
				m.AddBool("speed", true);
				m.AddBool("loop", true);
			},
			4, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BMessage message;
		c.fill(message);
		GifExtraSettings extra = ReadExtraSettings(&message);
		EXPECT_EQ(extra.speed, c.speed);
		EXPECT_EQ(extra.loop, c.loop);
	}
	GifExtraSettings none = ReadExtraSettings(nullptr);
	EXPECT_EQ(none.speed, 4);
	EXPECT_EQ(none.loop, 0);
}

}  // namespace
