#include "OutputNames.h"

#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "LowerCase.h"
#include "TranslatorFormats.h"
#include "TypeCode.h"

std::string ExtensionForType(uint32 type)
{
	// An animated PNG is named as the PNG it is.
	if (type == B_APNG_FORMAT)
		return "png";
	std::string code;
	for (int shift = 24; shift >= 0; shift -= 8)
		code += char((type >> shift) & 0xFF);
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
	// Problems are told in the order of the inputs; the tables only look up
	// (their keys view the inputs' own strings, or cleanPaths).
	struct FileHash {
		size_t operator()(const std::pair<dev_t, ino_t>& file) const
		{
			return std::hash<ino_t>()(file.second) * 31 + std::hash<dev_t>()(file.first);
		}
	};
	std::vector<std::string> problems;
	std::vector<std::string> cleanPaths;
	cleanPaths.reserve(inputs.size());
	std::unordered_map<std::string_view, const ConvertInput*> byOutput;
	std::unordered_map<std::string_view, const ConvertInput*> byPath;
	std::unordered_map<std::pair<dev_t, ino_t>, const ConvertInput*, FileHash> byFile;
	byOutput.reserve(inputs.size());
	byPath.reserve(inputs.size());
	byFile.reserve(inputs.size());
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
		cleanPaths.push_back(CleanPath(input.path));
		byPath.emplace(cleanPaths.back(), &input);
		if (input.size >= 0)
			byFile.emplace(std::make_pair(input.device, input.inode), &input);
	}
	auto directoryOf = [](const std::string& output) {
		size_t slash = output.rfind('/');
		return slash == std::string::npos ? std::string_view(".")
										  : std::string_view(output).substr(0, slash + 1);
	};
	// Which outputs exist already, one directory listing each, so that
	// only those are examined (unless each is to be looked up anyway).
	std::unordered_map<std::string_view, std::unordered_set<std::string>> existing;
	for (size_t i = 0; lookup == OutputLookup::kListDirectories && i < inputs.size(); i++) {
		std::string_view directory = directoryOf(inputs[i].output);
		auto [names, added] = existing.try_emplace(directory);
		if (!added)
			continue;
		if (DIR* dir = opendir(std::string(directory).c_str())) {
			while (dirent* entry = readdir(dir))
				names->second.insert(entry->d_name);
			closedir(dir);
		}
	}
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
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
		if (lookup == OutputLookup::kListDirectories) {
			// A directory not there yet, or empty, holds no output.
			std::string_view directory = directoryOf(input.output);
			auto names = existing.find(directory);
			if (names == existing.end() || names->second.empty())
				continue;
			size_t slash = input.output.rfind('/');
			if (!names->second.count(input.output.substr(slash + 1)))
				continue;
		}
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
