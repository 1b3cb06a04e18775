#include "ReportClash.h"

#include <sys/stat.h>

#include "WrittenPlace.h"

std::string FindReportClash(const std::string& report, const std::vector<std::string>& lists,
	const std::string& share, const std::vector<ConvertInput>& inputs)
{
	WrittenPlaces places;
	const WrittenPlace target = places.Of(report);
	if (target.path.empty())
		return "";
	// What the job reads exists: only an existing report can be it, by
	// being the same file.
	auto isTarget = [&](const std::string& path) {
		struct stat info;
		return target.exists && stat(path.c_str(), &info) == 0 && info.st_dev == target.device
			&& info.st_ino == target.inode;
	};
	for (const std::string& list : lists) {
		if (list != "-" && isTarget(list))
			return "the name list '" + list + "'";
	}
	if (!share.empty() && isTarget(share))
		return "the share '" + share + "'";
	for (const ConvertInput& input : inputs) {
		if (input.listStatus != B_OK)
			continue;
		bool described = input.size >= 0;
		if (described
				? target.exists && input.device == target.device && input.inode == target.inode
				: isTarget(input.path))
			return "the input '" + input.path + "'";
		// An output lands where its place is: written over the report's
		// place, or over the file the report is.
		WrittenPlace output = places.Of(input.output);
		if (output.path == target.path
			|| (output.exists && target.exists && output.device == target.device
				&& output.inode == target.inode))
			return "the output of '" + input.path + "'";
	}
	return "";
}
