// Helpers shared by the tests: files, the built add-ons and the host.
#ifndef TEST_FILES_H
#define TEST_FILES_H

#include <string>
#include <vector>

#include "TranslatorAddOn.h"

std::vector<uint8> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8>& bytes);
std::string SourcePath(const std::string& relative);  // in the source tree

// Whether the tests and the programs they run are built with AddressSanitizer,
// which multiplies the memory a run holds and cannot run under ptrace.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A fresh empty directory under the test's temporary directory.
std::string MakeTempDir(const std::string& name);

// A built add-on loaded with dlopen, with its nine symbols resolved. When the
// last instance goes, the add-on is unloaded, so the next load starts from
// the add-on-wide defaults again.
class LoadedAddOn {
public:
	explicit LoadedAddOn(const std::string& name);  // "Wicket" or "Sorrel"
	~LoadedAddOn();
	LoadedAddOn(const LoadedAddOn&) = delete;
	LoadedAddOn& operator=(const LoadedAddOn&) = delete;

	bool IsLoaded() const { return fHandle != nullptr; }
	void* Symbol(const char* name) const;

	const char* name = nullptr;
	const char* info = nullptr;
	const int32* version = nullptr;
	const translation_format* inputFormats = nullptr;
	const translation_format* outputFormats = nullptr;
	translator_identify_func Identify = nullptr;
	translator_translate_func Translate = nullptr;
	translator_make_config_func MakeConfig = nullptr;
	translator_get_config_message_func GetConfigMessage = nullptr;

private:
	void* fHandle = nullptr;
};

// Runs the built transkit with arguments (each shell-quoted here), optionally
// feeding stdinText; returns the exit code and fills what it printed.
struct CommandResult {
	int exitCode = -1;
	std::string out;
	std::string err;
};
CommandResult RunTranskit(const std::vector<std::string>& arguments,
	const std::string& stdinText = "", const std::vector<std::string>& environment = {});

// What a shell command printed on standard output.
std::string CommandOutput(const std::string& command);

// The files the loader opened for one successful transkit run with
// arguments (from LD_DEBUG=files), one "file=NAME" per line; the run has no
// display and a settings directory of its own.
std::string LoadedFiles(const std::vector<std::string>& arguments);

#endif
