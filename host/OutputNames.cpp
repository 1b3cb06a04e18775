#include "OutputNames.h"

#include <map>
#include <sys/stat.h>
#include <utility>

#include "LowerCase.h"
#include "TypeCode.h"

std::string ExtensionForType(uint32 type)
{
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
		std::string target = directory.empty() ? input.path
			: (directory.back() == '/' ? directory : directory + "/") + input.relative;
		input.output = CleanPath(ReplaceExtension(target, extension));
	}
}

std::vector<std::string> FindCollisions(const std::vector<ConvertInput>& inputs)
{
	std::vector<std::string> problems;
	std::map<std::string, const ConvertInput*> byOutput;
	std::map<std::pair<dev_t, ino_t>, const ConvertInput*> byFile;
	for (const ConvertInput& input : inputs) {
		if (input.listStatus == B_OK)
			byFile.emplace(std::make_pair(input.device, input.inode), &input);
	}
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
		auto [place, added] = byOutput.emplace(input.output, &input);
		if (!added) {
			problems.push_back(place->second->path + " and " + input.path + " would both become "
				+ input.output);
			continue;
		}
		struct stat info;
		if (stat(input.output.c_str(), &info) != 0)
			continue;
		auto same = byFile.find(std::make_pair(info.st_dev, info.st_ino));
		if (same != byFile.end())
			problems.push_back(input.path + " would become " + input.output + ", which is the input "
				+ same->second->path);
	}
	return problems;
}
