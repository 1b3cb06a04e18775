#include "OutputNames.h"

#include <dirent.h>
#include <optional>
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

namespace {

struct FileHash {
	size_t operator()(const std::pair<dev_t, ino_t>& file) const
	{
		return std::hash<ino_t>()(file.second) * 31 + std::hash<dev_t>()(file.first);
	}
};

// The inputs that were listed, by their clean paths and, those described,
// by their files. The tables only look up: the keys of byPath view
// cleanPaths, which holds one path per input and so never grows past it.
struct InputIndex {
	std::vector<std::string> cleanPaths;
	std::unordered_map<std::string_view, const ConvertInput*> byPath;
	std::unordered_map<std::pair<dev_t, ino_t>, const ConvertInput*, FileHash> byFile;
};

// Fills the index with the inputs that were listed.
void IndexInputs(const std::vector<ConvertInput>& inputs, InputIndex* index)
{
	index->cleanPaths.reserve(inputs.size());
	index->byPath.reserve(inputs.size());
	index->byFile.reserve(inputs.size());
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
		index->cleanPaths.push_back(CleanPath(input.path));
		index->byPath.emplace(index->cleanPaths.back(), &input);
		if (input.size >= 0)
			index->byFile.emplace(std::make_pair(input.device, input.inode), &input);
	}
}

// The directory part of an output ("dir/" of "dir/a.png"), "." for a bare
// name; it views output.
std::string_view OutputDirectory(const std::string& output)
{
	size_t slash = output.rfind('/');
	return slash == std::string::npos ? std::string_view(".")
									  : std::string_view(output).substr(0, slash + 1);
}

// The names each output directory holds, its key viewing an input's output.
using DirectoryNames = std::unordered_map<std::string_view, std::unordered_set<std::string>>;

// Which outputs exist already, one directory listing each, so that only
// those are examined. The names of every output's directory (none for one
// that cannot be listed).
DirectoryNames ListOutputDirectories(const std::vector<ConvertInput>& inputs)
{
	DirectoryNames existing;
	for (const ConvertInput& input : inputs) {
		auto [names, added] = existing.try_emplace(OutputDirectory(input.output));
		if (!added)
			continue;
		if (DIR* dir = opendir(std::string(names->first).c_str())) {
			while (dirent* entry = readdir(dir))
				names->second.insert(entry->d_name);
			closedir(dir);
		}
	}
	return existing;
}

// The clash of an input whose output is one of the inputs: by name, or by
// being the same file as one described (looked up when the listings, if
// taken, show it). "" when it is none.
std::string OutputIsInput(const ConvertInput& input, const InputIndex& index,
	const DirectoryNames* existing)
{
	if (auto same = index.byPath.find(input.output); same != index.byPath.end())
		return input.path + " would become " + input.output + ", which is the input "
			+ same->second->path;
	if (existing != nullptr) {
		// A directory not there yet, or empty, holds no output.
		auto names = existing->find(OutputDirectory(input.output));
		if (names == existing->end() || names->second.empty())
			return "";
		size_t slash = input.output.rfind('/');
		if (!names->second.count(input.output.substr(slash + 1)))
			return "";
	}
	struct stat info;
	if (stat(input.output.c_str(), &info) != 0)
		return "";
	auto same = index.byFile.find(std::make_pair(info.st_dev, info.st_ino));
	if (same == index.byFile.end())
		return "";
	return input.path + " would become " + input.output + ", which is the input "
		+ same->second->path;
}

}  // namespace

std::vector<std::string> FindCollisions(const std::vector<ConvertInput>& inputs,
	OutputLookup lookup)
{
	// Problems are told in the order of the inputs.
	InputIndex index;
	IndexInputs(inputs, &index);
	std::optional<DirectoryNames> existing;
	if (lookup == OutputLookup::kListDirectories)
		existing = ListOutputDirectories(inputs);
	std::vector<std::string> problems;
	std::unordered_map<std::string_view, const ConvertInput*> byOutput;
	byOutput.reserve(inputs.size());
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
		auto [place, added] = byOutput.emplace(input.output, &input);
		if (!added) {
			problems.push_back(
				place->second->path + " and " + input.path + " would both become " + input.output);
			continue;
		}
		if (std::string problem = OutputIsInput(input, index, existing ? &*existing : nullptr);
			!problem.empty())
			problems.push_back(problem);
	}
	return problems;
}
