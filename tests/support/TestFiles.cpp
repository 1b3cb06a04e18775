/*
 * Helpers that let tests work on files, on add-ons loaded into the test process, and on the built
 * program run as a child. RunTranskit takes a directory from MakeTempDir, puts standard input in a
 * file there, runs a quoted shell command and reads both output streams back from files.
 * LoadedFiles builds on that and picks file names out of the captured standard error. Directories
 * from MakeTempDir are recorded in one static object, whose destructor deletes them at process
 * exit, so their paths stay usable throughout a test.
 */
#include "TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8> ReadFileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8>& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string SourcePath(const std::string& relative)
{
	return std::string(TRANSKIT_SOURCE_DIR) + "/" + relative;
}

namespace {

// The directories a test process made, removed when it ends, so that a run
// of the suite leaves nothing behind in the temporary directory. Only the
// process that made a directory removes it: a child forked by a test that
// ends through exit() runs these destructors too.
class MadeDirectories {
public:
	~MadeDirectories()
	{
		for (const auto& [path, maker] : fPaths) {
			if (maker == getpid())
				RemoveWritably(path);
		}
	}

	void Add(const std::string& path) { fPaths.emplace_back(path, getpid()); }

private:
	static void RemoveWritably(const std::filesystem::path& path)
	{
		// A test may have left a directory read-only to see a write fail.
		std::error_code error;
		// Comes before the walk, because listing a directory and removing its entries need owner
		// permissions on it.
		std::filesystem::permissions(path, std::filesystem::perms::owner_all,
			std::filesystem::perm_options::add, error);
		// is_directory follows symbolic links, so the second test keeps the walk from entering a
		// link's target outside the tree.
		if (std::filesystem::is_directory(path, error)
			&& !std::filesystem::is_symlink(path, error)) {
			for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
				if (entry.is_directory(error) && !entry.is_symlink(error))
					RemoveWritably(entry.path());
			}
		}
		std::filesystem::remove_all(path, error);
	}

	std::vector<std::pair<std::string, pid_t>> fPaths;
};

MadeDirectories sMadeDirectories;

}  // namespace

std::string MakeTempDir(const std::string& name)
{
	std::string base = testing::TempDir();
	if (base.empty() || base.back() != '/')
		base += '/';
	std::string pattern = base + name + "-XXXXXX";
	// mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
	// copy.
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	const char* made = mkdtemp(buffer.data());
	// Failure is reported as an empty string, and nothing is recorded for removal.
	if (made == nullptr)
		return std::string();
	sMadeDirectories.Add(made);
	return std::string(made);
}

LoadedAddOn::LoadedAddOn(const std::string& addOnName)
{
	std::string path = std::string(TRANSKIT_ADDON_DIR) + "/" + addOnName + ".so";
	// RTLD_LOCAL keeps one add-on's Identify or Translate from resolving symbols in another, since
	// tests hold two add-ons at once. RTLD_NOW makes an unresolved function fail here instead of
	// at its first call.
	fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (fHandle == nullptr) {
		ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
		return;
	}
	// These pointers lead into the loaded library and must not be used after the destructor's
	// dlclose. A symbol that is not found leaves its member null without a test failure.
	name = static_cast<const char*>(Symbol("translatorName"));
	info = static_cast<const char*>(Symbol("translatorInfo"));
	version = static_cast<const int32*>(Symbol("translatorVersion"));
	inputFormats = static_cast<const translation_format*>(Symbol("inputFormats"));
	outputFormats = static_cast<const translation_format*>(Symbol("outputFormats"));
	Identify = reinterpret_cast<translator_identify_func>(Symbol("Identify"));
	Translate = reinterpret_cast<translator_translate_func>(Symbol("Translate"));
	MakeConfig = reinterpret_cast<translator_make_config_func>(Symbol("MakeConfig"));
	GetConfigMessage
		= reinterpret_cast<translator_get_config_message_func>(Symbol("GetConfigMessage"));
}

LoadedAddOn::~LoadedAddOn()
{
	if (fHandle != nullptr)
		dlclose(fHandle);
}

void* LoadedAddOn::Symbol(const char* symbol) const
{
	return fHandle != nullptr ? dlsym(fHandle, symbol) : nullptr;
}

namespace {

std::string Quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text) {
		// A single quote cannot be escaped inside single quotes, so the string is closed, an
		// escaped quote added and the string reopened: it's becomes 'it'\''s'.
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
}

std::string Slurp(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

CommandResult RunTranskit(const std::vector<std::string>& arguments, const std::string& stdinText,
	const std::vector<std::string>& environment)
{
	std::string dir = MakeTempDir("transkit-run");
	std::string in = dir + "/stdin";
	std::string out = dir + "/stdout";
	std::string err = dir + "/stderr";
	{
		// The inner scope closes the stream, flushing the text to disk before the command reads
		// it.
		std::ofstream stream(in, std::ios::binary);
		stream << stdinText;
	}
	// env adds the settings to the inherited environment; a later setting of the same name wins.
	std::string command = "env";
	for (const std::string& setting : environment)
		command += " " + Quote(setting);
	command += " " + Quote(TRANSKIT_BINARY);
	for (const std::string& argument : arguments)
		command += " " + Quote(argument);
	command += " <" + Quote(in) + " >" + Quote(out) + " 2>" + Quote(err);

	CommandResult result;
	int status = system(command.c_str());
	// A wait status of 256 decodes to exit code 1; -1 means the shell did not exit normally or
	// could not be started.
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	result.out = Slurp(out);
	result.err = Slurp(err);
	return result;
}

std::string CommandOutput(const std::string& command)
{
	// pclose runs when the pointer goes out of scope and waits for the command; its exit status is
	// dropped.
	std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
	std::string out;
	char buffer[4096];
	size_t count;
	while (pipe != nullptr && (count = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0)
		out.append(buffer, count);
	return out;
}

std::string LoadedFiles(const std::vector<std::string>& arguments)
{
	std::string directory = MakeTempDir("loaded-files");
	// The loader writes its LD_DEBUG trace to standard error, hence the search through result.err.
	CommandResult result = RunTranskit(arguments, "",
		{"LD_DEBUG=files", "XDG_CONFIG_HOME=" + directory, "DISPLAY="});
	EXPECT_EQ(result.exitCode, 0) << result.err;
	std::string files;
	size_t at = 0;
	while ((at = result.err.find("file=", at)) != std::string::npos) {
		// With "file=libz.so.1 [0]" the cut falls at the space, giving "file=libz.so.1". If no
		// delimiter follows, end is npos: substr takes the rest and the next find ends the loop.
		size_t end = result.err.find_first_of(" \n", at);
		files += result.err.substr(at, end - at) + "\n";
		at = end;
	}
	return files;
}
