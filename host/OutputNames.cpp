/*
 * Turns type codes into file extensions, gives each input its output path and reports outputs that
 * would clash. NameOutputs has to run before FindCollisions, which reads the paths it stored in
 * the inputs. The check compares path strings first, then device and inode, so an input reached
 * under another name is still recognised.
 */
#include "OutputNames.h"

#include <dirent.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "LowerCase.h"
#include "TypeCode.h"

std::string ExtensionForType(uint32 type)
{
	std::string code;
	for (int shift = 24; shift >= 0; shift -= 8)
		code += char((type >> shift) & 0xFF);
	// Trailing spaces are padding: 'GIF ' gives "gif", while a space further in or a zero byte
	// gives no extension.
	while (!code.empty() && code.back() == ' ')
		code.pop_back();
	if (code.empty())
		return "";
	for (char c : code) {
		if (!isalnum(static_cast<unsigned char>(c)))
			return "";
	}
	return LowerCase(code);
}

std::string ReplaceExtension(const std::string& path, const std::string& extension)
{
	size_t slash = path.rfind('/');
	size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
	// The last dot may belong to a directory: in "a.b/c" it is at 1 and the name starts at 4, so
	// the extension is appended.
	size_t dot = path.rfind('.');
	// A leading dot starts a hidden name, not an extension.
	if (dot == std::string::npos || dot <= nameStart)
		return path + "." + extension;
	return path.substr(0, dot + 1) + extension;
}

void NameOutputs(std::vector<ConvertInput>* inputs, const std::string& directory,
	const std::string& extension)
{
	for (ConvertInput& input : *inputs) {
		std::string target = directory.empty()
			? input.path
			: (directory.back() == '/' ? directory : directory + "/") + input.relative;
		input.output = CleanPath(ReplaceExtension(target, extension));
	}
}

std::vector<std::string> FindCollisions(const std::vector<ConvertInput>& inputs,
	OutputLookup lookup)
{
	std::vector<std::string> problems;
	std::map<std::string, const ConvertInput*> byOutput;
	std::map<std::string, const ConvertInput*> byPath;
	std::map<std::pair<dev_t, ino_t>, const ConvertInput*> byFile;
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
		byPath.emplace(CleanPath(input.path), &input);
		if (input.size >= 0)
			byFile.emplace(std::make_pair(input.device, input.inode), &input);
	}
	// Which outputs exist already, one directory listing each, so that
	// only those are examined (unless each is to be looked up anyway).
	std::map<std::string, std::set<std::string>> existing;
	for (size_t i = 0; lookup == OutputLookup::kListDirectories && i < inputs.size(); i++) {
		const ConvertInput& input = inputs[i];
		size_t slash = input.output.rfind('/');
		std::string directory
			= slash == std::string::npos ? "." : input.output.substr(0, slash + 1);
		if (existing.count(directory))
			continue;
		// Made before the directory is opened, so one that cannot be read stays an empty set and
		// its outputs count as absent.
		std::set<std::string>& names = existing[directory];
		if (DIR* dir = opendir(directory.c_str())) {
			while (dirent* entry = readdir(dir))
				names.insert(entry->d_name);
			closedir(dir);
		}
	}
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
		// The first input keeps the output, so a third claiming it is also reported against the
		// first.
		auto [place, added] = byOutput.emplace(input.output, &input);
		if (!added) {
			problems.push_back(
				place->second->path + " and " + input.path + " would both become " + input.output);
			continue;
		}
		if (auto same = byPath.find(input.output); same != byPath.end()) {
			problems.push_back(input.path + " would become " + input.output
				+ ", which is the input " + same->second->path);
			continue;
		}
		size_t slash = input.output.rfind('/');
		// Must form the same key as the listing loop. Without a slash, npos + 1 wraps to 0 below
		// and the whole output is the name.
		std::string directory
			= slash == std::string::npos ? "." : input.output.substr(0, slash + 1);
		if (lookup == OutputLookup::kListDirectories
			&& !existing[directory].count(input.output.substr(slash + 1)))
			continue;
		// stat follows links, so an output that links to an input is caught too.
		struct stat info;
		if (stat(input.output.c_str(), &info) != 0)
			continue;
		auto same = byFile.find(std::make_pair(info.st_dev, info.st_ino));
		if (same != byFile.end())
			problems.push_back(input.path + " would become " + input.output
				+ ", which is the input " + same->second->path);
	}
	return problems;
}
