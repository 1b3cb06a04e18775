// The stand-in platform library: messages, streams, storage, byte order and
// the system colour map.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "ByteOrder.h"
#include "DataIO.h"
#include "File.h"
#include "FindDirectory.h"
#include "GraphicsDefs.h"
#include "Message.h"
#include "Path.h"
#include "TestFiles.h"

// Exercises the platform classes and functions through their public calls, one area per test, and
// compares results with values worked out by hand. The stream tests share a theme: a short count
// means the end was reached, and a refused call answers with a negative status. Tests that touch
// the disk work in a fresh temporary directory. The settings directory tests change HOME and
// XDG_CONFIG_HOME for the whole process, so each puts back what it found, by hand or through
// ScopedVariable.
TEST(Message, FindsOnlyItemsOfTheRightNameTypeAndIndex)
{
	BMessage message('TEST');
	EXPECT_EQ(message.what, uint32('TEST'));
	ASSERT_EQ(message.AddBool("dither", true), B_OK);
	ASSERT_EQ(message.AddInt32("palette", 7), B_OK);
	ASSERT_EQ(message.AddInt32("palette", -3), B_OK);
	const uint8 key[4] = {1, 2, 3, 4};
	ASSERT_EQ(message.AddData("chromakey", B_RGB_COLOR_TYPE, key, 4), B_OK);
	ASSERT_EQ(message.AddString("title", "hello"), B_OK);
	// 1 << 40 needs more than 32 bits, so a value cut to an int32 on the way would come back as 0.
	ASSERT_EQ(message.AddInt64("pixels", int64(1) << 40), B_OK);

	bool flag = false;
	EXPECT_EQ(message.FindBool("dither", &flag), B_OK);
	EXPECT_TRUE(flag);
	int32 number = 0;
	EXPECT_EQ(message.FindInt32("palette", &number), B_OK);
	EXPECT_EQ(number, 7);
	// Items under one name keep the order they were added in; the call without an index above
	// reads item 0.
	EXPECT_EQ(message.FindInt32("palette", 1, &number), B_OK);
	EXPECT_EQ(number, -3);

	// A find of the wrong type, a missing name or index leaves the value alone.
	number = 42;
	EXPECT_NE(message.FindInt32("dither", &number), B_OK);
	EXPECT_NE(message.FindInt32("missing", &number), B_OK);
	EXPECT_NE(message.FindInt32("palette", 2, &number), B_OK);
	EXPECT_EQ(number, 42);
	int64 wide = 0;
	EXPECT_EQ(message.FindInt64("pixels", &wide), B_OK);
	EXPECT_EQ(wide, int64(1) << 40);
	EXPECT_NE(message.FindInt32("pixels", &number), B_OK);
	EXPECT_NE(message.FindInt64("palette", &wide), B_OK);
	EXPECT_EQ(wide, int64(1) << 40);
	flag = false;
	// The first palette item is 7, so a find that converted between types would set the flag to
	// true.
	EXPECT_NE(message.FindBool("palette", &flag), B_OK);
	EXPECT_FALSE(flag);

	const void* data = nullptr;
	ssize_t size = 0;
	EXPECT_EQ(message.FindData("chromakey", B_RGB_COLOR_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, 4);
	EXPECT_EQ(memcmp(data, key, 4), 0);
	EXPECT_NE(message.FindData("chromakey", B_RAW_TYPE, &data, &size), B_OK);
	const char* text = nullptr;
	EXPECT_EQ(message.FindString("title", &text), B_OK);
	EXPECT_STREQ(text, "hello");

	// Adding to a field with another type fails.
	EXPECT_NE(message.AddBool("palette", true), B_OK);
	EXPECT_EQ(B_RGB_COLOR_TYPE, 0x52474243u);
	// The names are dither, palette, chromakey, title and pixels: two palette items count as one
	// name, and the refused AddBool adds nothing.
	EXPECT_EQ(message.CountNames(), 5);
}

TEST(MallocIO, GrowsReadsBackAndSeeks)
{
	BMallocIO stream;
	EXPECT_EQ(stream.Write("abc", 3), 3);
	// Seeking past the end is allowed and writes nothing; the next write fills the gap. Three
	// bytes, seven zeros at 3 to 9 and the "z" at 10 make a length of 11.
	EXPECT_EQ(stream.Seek(10, SEEK_SET), 10);
	EXPECT_EQ(stream.Write("z", 1), 1);
	EXPECT_EQ(stream.BufferLength(), 11u);
	char buffer[16] = {};
	EXPECT_EQ(stream.ReadAt(0, buffer, sizeof(buffer)), 11);
	EXPECT_EQ(memcmp(buffer, "abc\0\0\0\0\0\0\0z", 11), 0);
	EXPECT_EQ(stream.Seek(-1, SEEK_END), 10);
	EXPECT_EQ(stream.Read(buffer, 5), 1);
	EXPECT_EQ(stream.Read(buffer, 5), 0);
	// The position is 11 after the reads, so -20 would land at -9, before the start.
	EXPECT_LT(stream.Seek(-20, SEEK_CUR), 0);
}

TEST(MemoryIO, ConstBufferIsReadOnly)
{
	const char text[] = "hello";
	// The pointer's constness picks the constructor, and with it whether writes are allowed; the
	// casts here and below spell out that choice.
	BMemoryIO stream(static_cast<const void*>(text), 5);
	char buffer[8] = {};
	EXPECT_EQ(stream.Read(buffer, 8), 5);
	EXPECT_EQ(stream.Write("x", 1), B_NOT_ALLOWED);
	char writable[4] = {};
	BMemoryIO fixed(static_cast<void*>(writable), sizeof(writable));
	// A fixed buffer cannot grow: six bytes offered to four places store four, and the next write,
	// with no room at all, is an error and not a count of 0.
	EXPECT_EQ(fixed.Write("abcdef", 6), 4);
	EXPECT_LT(fixed.Write("g", 1), 0);
}

TEST(File, BufferedWritesAndReadsMatchTheFile)
{
	std::string dir = MakeTempDir("file");
	std::string path = dir + "/data";
	std::vector<uint8> expected(200000);
	// i * 7 alone repeats every 256 bytes; adding i >> 9 changes the pattern from one 512-byte
	// block to the next, so a block written at the wrong place shows up.
	for (size_t i = 0; i < expected.size(); i++)
		expected[i] = uint8(i * 7 + (i >> 9));
	{
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		// Small writes, a big one, and an overwrite behind the position.
		for (size_t i = 0; i < 1000; i++)
			ASSERT_EQ(file.Write(&expected[i * 10], 10), 10);
		// The loop wrote the first 10000 bytes in tens; this single call writes the other 190000.
		ASSERT_EQ(file.Write(&expected[10000], expected.size() - 10000),
			ssize_t(expected.size() - 10000));
		// The expected bytes change too, so the comparison of the whole file below also covers the
		// overwrite.
		expected[5] = 0xEE;
		ASSERT_EQ(file.WriteAt(5, &expected[5], 1), 1);
		// Reads see what was written, also before a sync.
		uint8 byte = 0;
		ASSERT_EQ(file.ReadAt(5, &byte, 1), 1);
		EXPECT_EQ(byte, 0xEE);
		// WriteAt and ReadAt leave the position alone: it is still at the end of the sequential
		// writes.
		EXPECT_EQ(file.Position(), off_t(expected.size()));
		EXPECT_EQ(file.Sync(), B_OK);
	}
	EXPECT_EQ(ReadFileBytes(path), expected);

	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	std::vector<uint8> back;
	// 777 does not divide 200000, so the reads straddle round block boundaries and the last one is
	// short: 257 full chunks, then 311 bytes.
	uint8 chunk[777];
	for (;;) {
		ssize_t count = file.Read(chunk, sizeof(chunk));
		ASSERT_GE(count, 0);
		back.insert(back.end(), chunk, chunk + count);
		if (count < ssize_t(sizeof(chunk)))
			break;
	}
	EXPECT_EQ(back, expected);
	EXPECT_EQ(file.Seek(100, SEEK_SET), 100);
	ASSERT_EQ(file.Read(chunk, 3), 3);
	EXPECT_EQ(memcmp(chunk, &expected[100], 3), 0);
	EXPECT_EQ(file.Write("x", 1), B_NOT_ALLOWED);

	BFile missing((dir + "/none").c_str(), B_READ_ONLY);
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Storage, SettingsDirectoryFollowsXdgConfigHome)
{
	std::string dir = MakeTempDir("settings");
	const char* oldXdg = getenv("XDG_CONFIG_HOME");
	// Copied because the pointer from getenv may no longer be valid once setenv changes the
	// variable.
	std::string saved = oldXdg != nullptr ? oldXdg : "";
	setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

	BPath path;
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, false), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	EXPECT_EQ(std::string(path.Path()), dir + "/transkit");
	struct stat info;
	EXPECT_EQ(stat((dir + "/transkit").c_str(), &info), 0);
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, false), B_OK);
	EXPECT_EQ(path.Append("KX_Wicket"), B_OK);
	EXPECT_EQ(std::string(path.Path()), dir + "/transkit/KX_Wicket");
	EXPECT_STREQ(path.Leaf(), "KX_Wicket");

	// Without XDG_CONFIG_HOME, $HOME/.config.
	unsetenv("XDG_CONFIG_HOME");
	const char* oldHome = getenv("HOME");
	std::string savedHome = oldHome != nullptr ? oldHome : "";
	setenv("HOME", dir.c_str(), 1);
	// Only the temporary directory itself exists here, so .config has to be made as well as
	// transkit.
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	EXPECT_EQ(std::string(path.Path()), dir + "/.config/transkit");
	setenv("HOME", savedHome.c_str(), 1);
	if (oldXdg != nullptr)
		setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// Sets or unsets an environment variable for one scope.
class ScopedVariable {
public:
	ScopedVariable(const char* name, const char* value) :
		fName(name)
	{
		const char* old = getenv(name);
		// Kept apart from fOld so that a variable that was unset is unset again, and not left set
		// to an empty string.
		fHad = old != nullptr;
		if (fHad)
			fOld = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedVariable()
	{
		if (fHad)
			setenv(fName.c_str(), fOld.c_str(), 1);
		else
			unsetenv(fName.c_str());
	}

private:
	std::string fName;
	std::string fOld;
	bool fHad = false;
};

TEST(Storage, SettingsDirectoryIsCreatedOnlyBelowAnExistingBase)
{
	struct Case {
		const char* what;
		std::string home;  // "" unsets HOME
		std::string config;  // "" unsets XDG_CONFIG_HOME
		status_t created;
		std::string directory;  // what find_directory gives, "" for nothing
	};
	std::string dir = MakeTempDir("settings-base");
	// Only home is made. Nothing may create "gone", which the check at the end of each case relies
	// on.
	mkdir((dir + "/home").c_str(), 0700);
	const Case cases[] = {
		{"an existing home gets .config/transkit", dir + "/home", "", B_OK,
			dir + "/home/.config/transkit"},
		{"a missing home is not made", dir + "/gone/home", "", B_ENTRY_NOT_FOUND, ""},
		{"a missing XDG_CONFIG_HOME in an existing directory is made", dir + "/gone/home",
			dir + "/home/config", B_OK, dir + "/home/config/transkit"},
		{"an XDG_CONFIG_HOME whose parent is missing is not made", dir + "/home",
			dir + "/gone/config", B_ENTRY_NOT_FOUND, ""},
		{"a relative XDG_CONFIG_HOME falls back to the missing home", dir + "/gone/home",
			"relative/config", B_ENTRY_NOT_FOUND, ""},
	};
	for (const Case& one : cases) {
		SCOPED_TRACE(one.what);
		// Both variables last for one pass of the loop, so no case sees the environment of the one
		// before.
		ScopedVariable home("HOME", one.home.empty() ? nullptr : one.home.c_str());
		ScopedVariable config("XDG_CONFIG_HOME", one.config.empty() ? nullptr : one.config.c_str());
		BPath path;
		EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), one.created);
		struct stat info;
		if (one.created == B_OK) {
			EXPECT_EQ(std::string(path.Path()), one.directory);
			EXPECT_EQ(stat(one.directory.c_str(), &info), 0);
			// Settings are private to the user: the new directory has no group or other
			// permissions.
			EXPECT_EQ(info.st_mode & 0777, 0700u);
		}
		// Nothing of the missing tree appears.
		EXPECT_NE(stat((dir + "/gone").c_str(), &info), 0);
	}

	// Where it looks and what must exist, for a caller to name them.
	ScopedVariable home("HOME", (dir + "/gone/home").c_str());
	ScopedVariable config("XDG_CONFIG_HOME", nullptr);
	BPath directory;
	BPath base;
	ASSERT_EQ(find_directory_base(B_USER_SETTINGS_DIRECTORY, &directory, &base), B_OK);
	EXPECT_EQ(std::string(directory.Path()), dir + "/gone/home/.config/transkit");
	EXPECT_EQ(std::string(base.Path()), dir + "/gone/home");
	// With XDG_CONFIG_HOME set, the base that must exist is its parent, and the trailing slash
	// does not count as a level; with HOME, the base is the home directory itself.
	ScopedVariable xdg("XDG_CONFIG_HOME", (dir + "/gone/config/").c_str());
	ASSERT_EQ(find_directory_base(B_USER_SETTINGS_DIRECTORY, &directory, &base), B_OK);
	EXPECT_EQ(std::string(base.Path()), dir + "/gone");
	// These guards stack on the earlier ones for the same variables. Destructors run in reverse
	// order, so each puts back the value the previous guard set, and the first ones restore the
	// original.
	ScopedVariable noHome("HOME", nullptr);
	ScopedVariable noConfig("XDG_CONFIG_HOME", nullptr);
	EXPECT_EQ(find_directory_base(B_USER_SETTINGS_DIRECTORY, &directory, &base), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &directory, true), B_ENTRY_NOT_FOUND);
}

TEST(ByteOrder, SwapsWordsAndFloats)
{
	EXPECT_EQ(__swap_int32(0x62697473u), 0x73746962u);
	float one = 1.0f;
	uint32 bits;
	float swapped = B_HOST_TO_BENDIAN_FLOAT(one);
	// 1.0f is 0x3F800000, which reversed is 0x0000803F on a little-endian host. Copying the bytes
	// reads the bits without breaking the aliasing rules.
	memcpy(&bits, &swapped, 4);
	EXPECT_EQ(bits, 0x0000803Fu);
}

TEST(SystemColors, PaletteAndIndexMapAreConsistent)
{
	const color_map* map = system_colors();
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map->color_list[B_TRANSPARENT_8_BIT].alpha, 0);
	EXPECT_EQ(map->color_list[0].red, 0);
	EXPECT_EQ(map->color_list[215].red, 255);
	EXPECT_EQ(map->color_list[215].blue, 255);
	// The map has one cell for each 15-bit colour, five bits a channel: 2^15 = 32768. No colour
	// may turn transparent by being looked up.
	for (int n = 0; n < 32768; n++)
		ASSERT_NE(map->index_map[n], B_TRANSPARENT_8_BIT) << n;
	// Every opaque entry maps to itself through its own cell.
	for (int i = 0; i < 256; i++) {
		if (i == B_TRANSPARENT_8_BIT)
			continue;
		const rgb_color& c = map->color_list[i];
		// Keeps the top five bits of each channel, red highest: white gives 31, 31, 31 and so cell
		// 32767.
		int n = ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3);
		const rgb_color& found = map->color_list[map->index_map[n]];
		// Eight levels of a channel share a cell, so two close palette colours may fall into the
		// same one and only one can be its answer. The match may therefore be off by up to 24,
		// eight for each of three channels.
		EXPECT_LE(std::abs(found.red - c.red) + std::abs(found.green - c.green)
				+ std::abs(found.blue - c.blue),
			24)
			<< i;
	}
}

// A device that takes no more is told as such, whichever way the kernel
// says it: a quota met is as full as a full disk.
TEST(Errors, ADeviceThatTakesNoMoreKeepsItsStatus)
{
	// Each errno value is paired with the status expected for it; a read-only file system stays
	// distinct from a full one.
	const std::pair<int, status_t> cases[] = {
		{ENOSPC, B_DEVICE_FULL},
		{EDQUOT, B_DEVICE_FULL},
		{EROFS, B_READ_ONLY_DEVICE},
	};
	for (const auto& [error, status] : cases)
		EXPECT_EQ(StatusFromErrno(error), status) << strerror(error);
}
