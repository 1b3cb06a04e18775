// BTranslationUtils: any file the roster reads into a bitmap stream, and a
// bitmap stream written to a file that appears whole or not at all.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include "File.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslationUtils.h"

namespace {

std::vector<uint8> Bytes(const BMallocIO& stream)
{
	const uint8* data = static_cast<const uint8*>(stream.Buffer());
	return std::vector<uint8>(data, data + stream.BufferLength());
}

std::vector<std::string> Entries(const std::string& directory)
{
	std::vector<std::string> names;
	DIR* dir = opendir(directory.c_str());
	while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	if (dir != nullptr)
		closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}

}  // namespace

TEST(TranslationUtils, ReadsAnyFileAndWritesWholeFiles)
{
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(TRANSKIT_ADDON_DIR), B_OK);
	std::string dir = MakeTempDir("utils");

	// GIF and XPM to a bitmap stream, as the roster translates them.
	for (const char* name : {"plain.gif", "xpm-named-colors.xpm"}) {
		std::string path = SourcePath(std::string("samples/") + name);
		BMallocIO bits;
		bits.Write("stale", 5);
		ASSERT_EQ(BTranslationUtils::GetBitmapStream(path.c_str(), &bits, &roster), B_OK) << name;
		TestStream source(ReadFileBytes(path));
		TestStream expected;
		ASSERT_EQ(roster.Translate(&source, nullptr, nullptr, &expected, B_TRANSLATOR_BITMAP),
			B_OK);
		EXPECT_EQ(Bytes(bits), expected.Data()) << name;
		EXPECT_EQ(bits.Position(), 0);
	}
	BMallocIO unused;
	EXPECT_EQ(BTranslationUtils::GetBitmapStream((dir + "/missing").c_str(), &unused, &roster),
		B_ENTRY_NOT_FOUND);

	// A bitmap stream to XPM: the file holds what the add-on writes, with the
	// permissions a new file gets.
	std::vector<uint8> sunset = ReadFileBytes(SourcePath("samples/sunset.bits"));
	TestStream bits(sunset);
	std::string xpm = dir + "/sunset.xpm";
	mode_t mask = umask(022);
	ASSERT_EQ(BTranslationUtils::PutBitmapStream(&bits, xpm.c_str(), FourCC("XPM "), &roster),
		B_OK);
	umask(mask);
	TestStream again(sunset);
	TestStream expected;
	ASSERT_EQ(roster.Translate(&again, nullptr, nullptr, &expected, FourCC("XPM ")), B_OK);
	EXPECT_EQ(ReadFileBytes(xpm), expected.Data());
	struct stat info;
	ASSERT_EQ(stat(xpm.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0644u);

	// Failures leave the existing file byte for byte and no stray files:
	// a type no add-on writes, a source that is no bitmap stream.
	std::vector<uint8> before = ReadFileBytes(xpm);
	TestStream third(sunset);
	EXPECT_EQ(BTranslationUtils::PutBitmapStream(&third, xpm.c_str(), FourCC("zzzz"), &roster),
		B_NO_TRANSLATOR);
	TestStream text = TestStream::FromString("not a bitmap stream, only some words");
	EXPECT_EQ(BTranslationUtils::PutBitmapStream(&text, xpm.c_str(), FourCC("GIF "), &roster),
		B_NO_TRANSLATOR);
	EXPECT_EQ(ReadFileBytes(xpm), before);
	EXPECT_EQ(Entries(dir), std::vector<std::string>{"sunset.xpm"});
	EXPECT_NE(BTranslationUtils::PutBitmapStream(&third, (dir + "/no/such/dir.gif").c_str(),
				  FourCC("GIF "), &roster),
		B_OK);
}
