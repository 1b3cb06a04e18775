/*
 * Gives the command-line tests a scratch directory and a way to run shell scripts. SetUp has to
 * make the directory first, since File, Path and Listing build on it. SmallBits and CutGif return
 * inputs as byte strings, which File can write to disk. RunShell keeps its script and the captured
 * output as hidden files in the directory it is given, and removes them before it returns, so a
 * later Listing does not show them.
 */
#include "CliSupport.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>

#include "FrontFixtures.h"
#include <unistd.h>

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
	// Keeps the permission, set-id and sticky bits and drops the file type.
	return int(info.st_mode & 07777);
}

CommandResult RunShell(const std::string& script, const std::string& dir)
{
	std::string scriptFile = dir + "/.script.sh";
	{
		// The inner block closes the stream, so the script is fully written before bash reads it.
		std::ofstream stream(scriptFile);
		stream << "cd '" << dir << "' || exit 99\nTRANSKIT='" << TRANSKIT_BINARY << "'\n"
			   << script << "\n";
	}
	std::string out = dir + "/.stdout";
	std::string err = dir + "/.stderr";
	std::string command = "bash '" + scriptFile + "' >'" + out + "' 2>'" + err + "' </dev/null";
	CommandResult result;
	int status = system(command.c_str());
	// A shell ended by a signal has no exit code and gives -1.
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	auto slurp = [](const std::string& path) {
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	};
	result.out = slurp(out);
	result.err = slurp(err);
	unlink(scriptFile.c_str());
	unlink(out.c_str());
	unlink(err.c_str());
	return result;
}
