/*
 * Writes image files under a root folder, reads and lists them back, and runs the transkit binary
 * on them. BuildTree stores its files through PutFile, which makes missing parent folders first,
 * and gets its generated GIF by passing a bitmap it has just written to TranslateBytes.
 * StartTranskit returns as soon as the child is forked, so a caller has to wait for the pid before
 * the output files are complete. ReportEntries works on text alone and touches no file.
 */
#include "ConvertTree.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BitmapHeaderBytes.h"

namespace {

void MakeParents(const std::string& path)
{
	// Starting at index 1 skips the leading slash of an absolute path. "/a/b/c" makes "/a" and
	// "/a/b" and leaves "c" to the caller. The result of mkdir is ignored because a parent that
	// already exists is the normal case.
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
		 slash = path.find('/', slash + 1))
		mkdir(path.substr(0, slash).c_str(), 0777);
}

// Carries the path relative to root down the recursion, so the names collected do not depend on
// where root lies. A folder that cannot be opened adds nothing.
void Walk(const std::string& root, const std::string& relative, std::vector<std::string>* found)
{
	DIR* dir = opendir((root + "/" + relative).c_str());
	if (dir == nullptr)
		return;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		if (name == "." || name == "..")
			continue;
		std::string child = relative.empty() ? name : relative + "/" + name;
		struct stat info;
		// lstat does not follow symbolic links, so a link counts as neither folder nor regular
		// file, and a link back to a parent cannot cause endless recursion.
		if (lstat((root + "/" + child).c_str(), &info) != 0)
			continue;
		if (S_ISDIR(info.st_mode))
			Walk(root, child, found);
		else if (S_ISREG(info.st_mode))
			found->push_back(child);
	}
	closedir(dir);
}

std::string Fixture(const std::string& relative)
{
	return FileText(SourcePath("tests/fixtures/" + relative));
}

}  // namespace

void PutFile(const std::string& path, const std::string& bytes)
{
	MakeParents(path);
	WriteFileBytes(path, std::vector<uint8>(bytes.begin(), bytes.end()));
}

std::string FileText(const std::string& path)
{
	std::vector<uint8> bytes = ReadFileBytes(path);
	return std::string(bytes.begin(), bytes.end());
}

bool FileExists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> FilesUnder(const std::string& root)
{
	std::vector<std::string> found;
	Walk(root, "", &found);
	// readdir gives no fixed order; sorting makes two listings comparable.
	std::sort(found.begin(), found.end());
	return found;
}

std::string PatternBits(int width, int height, int seed)
{
	// The right and bottom edges are inclusive: 40 x 30 gives a frame of 0, 0, 39, 29 with 160
	// bytes a row and 4800 bytes of data.
	std::string bytes = BitmapHeaderBytes(0, 0, float(width - 1), float(height - 1),
		uint32(width * 4), 0x2008, uint32(width * height * 4));
	// Unsigned arithmetic wraps, so the same size and seed give the same bytes on each run.
	uint32 state = uint32(seed) * 2654435761u + 1;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			state = state * 1103515245u + 12345u;
			// Bands with a little noise: a few dozen colours, so the GIF
			// encoder has work and the files stay small.
			bytes += char((x * 7 + seed) & 0xF0);
			bytes += char((y * 5) & 0xE0);
			// The top three bits of state add 0 to 7 before the mask rounds down to a multiple of
			// 8, so noise moves a value by one step at most: with x + y = 2, 6 + 1 gives 0 and 6 +
			// 2 gives 8.
			bytes += char(((x + y) * 3 + int(state >> 29)) & 0xF8);
			bytes += char(0xFF);
		}
	}
	return bytes;
}

std::string SmallXpm()
{
	return "/* XPM */\n"
		   "static char *small[] = {\n"
		   "\"4 3 2 1\",\n"
		   "\"# c #FF8000\",\n"
		   "\". c None\",\n"
		   "\"#..#\",\n"
		   "\".##.\",\n"
		   "\"#..#\"\n"
		   "};\n";
}

std::vector<std::string> BuildTree(const std::string& root)
{
	for (const char* name : {"apache-doc-interlaced.gif", "ckeditor-omg-smile.gif",
			 "cmake-logo.gif", "dijit-loading.gif", "tk-logo64.gif"})
		PutFile(root + "/real/" + name, Fixture(std::string("gif/") + name));
	for (const char* name : {"fvwm-bg1.png", "git-logo.png"})
		PutFile(root + "/real/" + name, Fixture(std::string("png/") + name));
	PutFile(root + "/made/pattern.bits", PatternBits(40, 30, 1));
	PutFile(root + "/made/deeper/wide.bits", PatternBits(97, 5, 2));
	PutFile(root + "/made/small.xpm", SmallXpm());
	PutFile(root + "/made/deeper/small-copy.xpm", SmallXpm());
	int exitCode = 0;
	// Reads pattern.bits, so it must come after the PutFile that writes it.
	std::string gif = TranslateBytes(root + "/made/pattern.bits", "gif", {}, &exitCode);
	PutFile(root + "/made/deeper/made.gif", gif);

	std::string logo = Fixture("gif/cmake-logo.gif");
	std::vector<std::string> broken = {"broken/cut-header.gif", "broken/cut-data.gif",
		"broken/cut.bits", "broken/not-an-image.gif", "broken/empty.xpm"};
	// Nine bytes hold the six-byte signature and three of the seven bytes of the screen
	// descriptor.
	PutFile(root + "/" + broken[0], logo.substr(0, 9));
	PutFile(root + "/" + broken[1], logo.substr(0, logo.size() / 2));
	std::string bits = PatternBits(8, 8, 3);
	// An 8 x 8 pattern has 32 header bytes and 256 of pixels. The cut leaves the header whole,
	// still announcing 256 bytes, with only 246 behind it.
	PutFile(root + "/" + broken[2], bits.substr(0, bits.size() - 10));
	PutFile(root + "/" + broken[3], "this is a text file, not a picture\n");
	PutFile(root + "/" + broken[4], "");
	// Not image files by name: a directory walk passes them over.
	PutFile(root + "/real/README", "notes\n");
	PutFile(root + "/made/.hidden.gif", gif);
	// Sorted last, because the writes above pick names by index. It puts cut-data.gif ahead of
	// cut-header.gif, the order FilesUnder also uses.
	std::sort(broken.begin(), broken.end());
	return broken;
}

std::string TranslateBytes(const std::string& input, const std::string& type,
	const std::vector<std::string>& settings, int* exitCode)
{
	std::string output = MakeTempDir("translate") + "/out";
	std::vector<std::string> arguments = {"translate", "--to", type};
	for (const std::string& setting : settings) {
		arguments.push_back("--set");
		arguments.push_back(setting);
	}
	arguments.push_back(input);
	arguments.push_back(output);
	CommandResult result = RunTranskit(arguments);
	*exitCode = result.exitCode;
	// An exit code of 0 without an output file also gives "", so an empty result alone does not
	// tell failure; exitCode has to be looked at too.
	if (result.exitCode != 0 || !FileExists(output))
		return "";
	std::string bytes = FileText(output);
	unlink(output.c_str());
	return bytes;
}

std::vector<std::map<std::string, std::string>> ReportEntries(const std::string& reportText)
{
	std::vector<std::map<std::string, std::string>> entries;
	std::istringstream lines(reportText);
	std::string line;
	while (std::getline(lines, line)) {
		// Searching backwards from position 0 can match only at the start of the line, which makes
		// this a prefix test. Other lines of the report are skipped.
		if (line.rfind("{\"input\":", 0) != 0)
			continue;
		std::map<std::string, std::string> entry;
		// Steps over the opening brace. {"input":"a","n":12} yields input as a and n as 12, and
		// the loop ends at the closing brace because that is not a quote.
		size_t i = 1;
		auto readString = [&](std::string* text) {
			// At the opening quote; leaves i after the closing one.
			i++;
			while (i < line.size() && line[i] != '"') {
				if (line[i] == '\\' && i + 1 < line.size()) {
					// An escaped quote must not end the string, so the character after a backslash
					// is taken here; \n becomes a line break and others stand for themselves.
					i++;
					*text += line[i] == 'n' ? '\n' : line[i];
				} else {
					*text += line[i];
				}
				i++;
			}
			i++;
		};
		while (i < line.size() && line[i] == '"') {
			std::string key;
			readString(&key);
			i++;  // the colon
			std::string value;
			if (line[i] == '"') {
				readString(&value);
			} else {
				// Numbers, true, false and null are kept as their text. The value ends at the
				// first comma or brace, so nested objects and lists do not fit this form.
				while (i < line.size() && line[i] != ',' && line[i] != '}')
					value += line[i++];
			}
			entry[key] = value;
			if (i < line.size() && line[i] == ',')
				i++;
		}
		entries.push_back(entry);
	}
	return entries;
}

pid_t StartTranskit(const std::vector<std::string>& arguments, const std::string& directory,
	size_t openFiles)
{
	std::vector<std::string> all = {TRANSKIT_BINARY};
	all.insert(all.end(), arguments.begin(), arguments.end());
	pid_t pid = fork();
	if (pid == 0) {
		// Set in the child only, so the test process keeps its own limit. With openFiles at 0 the
		// inherited limit stays.
		struct rlimit files = {rlim_t(openFiles), rlim_t(openFiles)};
		if (openFiles > 0)
			setrlimit(RLIMIT_NOFILE, &files);
		int out = open((directory + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
		int err = open((directory + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
		int in = open("/dev/null", O_RDONLY);
		// The descriptors opened above are not closed after copying, so they stay open across
		// execv and count towards openFiles beside 0, 1 and 2.
		dup2(in, 0);
		dup2(out, 1);
		dup2(err, 2);
		std::vector<char*> argv;
		for (std::string& argument : all)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		// Reached only when execv fails. _exit skips the exit handlers and buffered output the
		// child inherited from the test process, and 127 is the shell's code for a command that
		// could not be run.
		_exit(127);
	}
	return pid;
}
