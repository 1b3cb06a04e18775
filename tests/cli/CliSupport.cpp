#include "CliSupport.h"

#include <dirent.h>
#include <sys/stat.h>

#include "FrontFixtures.h"

void CliTest::SetUp()
{
	fDir = MakeTempDir("cli");
	ASSERT_FALSE(fDir.empty());
}

std::string CliTest::File(const std::string& name, const std::string& bytes)
{
	std::string path = Path(name);
	WriteFileBytes(path, std::vector<uint8>(bytes.begin(), bytes.end()));
	return path;
}

std::set<std::string> CliTest::Listing() const
{
	std::set<std::string> names;
	if (DIR* dir = opendir(fDir.c_str())) {
		while (dirent* entry = readdir(dir)) {
			std::string name = entry->d_name;
			if (name != "." && name != "..")
				names.insert(name);
		}
		closedir(dir);
	}
	return names;
}

std::string CliTest::Contents(const std::string& path) const
{
	std::vector<uint8> bytes = ReadFileBytes(path);
	return std::string(bytes.begin(), bytes.end());
}

std::string CliTest::SmallBits()
{
	return BitmapHeaderBytes(0, 0, 0, 1, 4, 0x2008, 8)
		+ std::string("\x01\x02\x03\xFF\x04\x05\x06\x80", 8);
}

std::string CliTest::CutGif()
{
	std::string gif = TinyGif();
	return gif.substr(0, gif.size() - 6);
}

int FileMode(const std::string& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return -1;
	return int(info.st_mode & 07777);
}
