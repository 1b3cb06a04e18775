/*
 * Turns names, paths or the environment into an ordered list of loaded add-ons and picks one of
 * them for a conversion. Load settles the paths and passes them to _LoadPath, which appends to
 * fAddOns; a bare name goes through _FindByName first, which may load add-ons into a temporary
 * roster just to compare names. Identify and ChooseFor then score the loaded add-ons by quality
 * times capability, and load order decides ties. The pointer in a Choice belongs to the roster and
 * is valid only while the roster lives.
 */
#include "Roster.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsDirectory(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

// Empty parts are dropped, so "a::b:" gives "a" and "b", and a string of colons gives no parts at
// all.
std::vector<std::string> SplitColons(const std::string& text)
{
	std::vector<std::string> parts;
	size_t start = 0;
	for (;;) {
		size_t colon = text.find(':', start);
		std::string part = text.substr(start, colon == std::string::npos ? colon : colon - start);
		if (!part.empty())
			parts.push_back(part);
		if (colon == std::string::npos)
			break;
		start = colon + 1;
	}
	return parts;
}

// Ranks a refusal: higher is more telling.
int RefusalRank(status_t status)
{
	if (status == B_NO_TRANSLATOR)
		return 0;
	if (status == B_ILLEGAL_DATA)
		return 1;
	return 2;
}

}  // namespace

std::string Roster::DefaultDirectory()
{
	char exe[PATH_MAX];
	// readlink does not terminate its result, so one byte is held back for the '\0' added below.
	ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	if (length <= 0)
		return "add-ons";
	exe[length] = '\0';
	std::string directory(exe);
	directory = directory.substr(0, directory.rfind('/'));
	// For /opt/t/bin/transkit, directory is /opt/t/bin and parent is /opt/t, so /opt/t/add-ons is
	// tried before /opt/t/lib/transkit/add-ons.
	std::string parent = directory.substr(0, directory.rfind('/'));
	if (IsDirectory(parent + "/add-ons"))
		return parent + "/add-ons";
	return parent + "/lib/transkit/add-ons";
}

bool Roster::_LoadPath(const std::string& path, std::string* error)
{
	if (IsDirectory(path)) {
		DIR* dir = opendir(path.c_str());
		if (dir == nullptr) {
			*error = "cannot read add-on directory " + path;
			return false;
		}
		std::vector<std::string> files;
		while (dirent* entry = readdir(dir)) {
			std::string name = entry->d_name;
			if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
				files.push_back(path + "/" + name);
		}
		closedir(dir);
		// readdir gives no defined order. Sorting makes the load order repeatable, which matters
		// because the first loaded add-on wins a tie.
		std::sort(files.begin(), files.end());
		for (const std::string& file : files) {
			// One file that fails to load ends the whole directory with its error; add-ons loaded
			// before it stay in fAddOns.
			if (!_LoadPath(file, error))
				return false;
		}
		return true;
	}
	auto addOn = std::make_unique<AddOn>();
	if (!addOn->Load(path, error))
		return false;
	fAddOns.push_back(std::move(addOn));
	return true;
}

std::string Roster::_FindByName(const std::string& name) const
{
	// A name is looked up where add-ons come from without options: the
	// entries of TRANSKIT_ADDONS, then the default directory.
	std::vector<std::string> places;
	if (const char* list = getenv("TRANSKIT_ADDONS"); list != nullptr)
		places = SplitColons(list);
	places.push_back(DefaultDirectory());
	for (const std::string& place : places) {
		// The file name is tried first because it needs no loading. Only if it fails are the
		// add-ons of this place loaded to compare their names.
		if (IsDirectory(place) && Exists(place + "/" + name + ".so"))
			return place + "/" + name + ".so";
		// Lives for one pass of the loop, so these add-ons are released again and only a path is
		// returned; Load then loads that file into the real roster. A place that cannot be loaded
		// is skipped.
		Roster candidates;
		std::string ignored;
		if (!candidates._LoadPath(place, &ignored))
			continue;
		for (const auto& addOn : candidates.AddOns()) {
			if (addOn->Matches(name))
				return addOn->Path();
		}
	}
	return "";
}

bool Roster::Load(const std::vector<std::string>& wanted, std::string* error)
{
	std::vector<std::string> paths;
	if (!wanted.empty()) {
		for (const std::string& name : wanted) {
			// Anything with a slash, or that exists relative to the current directory, is taken as
			// a path, so a local file hides an add-on of the same name.
			if (name.find('/') != std::string::npos || Exists(name)) {
				paths.push_back(name);
				continue;
			}
			std::string found = _FindByName(name);
			if (found.empty()) {
				*error = "no add-on named " + name;
				return false;
			}
			paths.push_back(found);
		}
	} else if (const char* list = getenv("TRANSKIT_ADDONS"); list != nullptr && list[0] != '\0') {
		paths = SplitColons(list);
	} else {
		paths.push_back(DefaultDirectory());
	}

	for (const std::string& path : paths) {
		if (!Exists(path)) {
			*error = "no add-on at " + path;
			return false;
		}
		if (!_LoadPath(path, error))
			return false;
	}
	if (fAddOns.empty()) {
		*error = "no add-ons found";
		return false;
	}
	return true;
}

Roster::Choice Roster::Identify(BPositionIO* source, BMessage* extension, uint32 outType) const
{
	Choice best;
	// Below any product of non-negative values, so an add-on that scores 0 can still be chosen. A
	// later one must score strictly more: 0.5 * 0.8 = 0.4 does not displace an earlier 0.4.
	float bestScore = -1;
	for (const auto& addOn : fAddOns) {
		translator_info info{};
		source->Seek(0, SEEK_SET);
		status_t status = addOn->Identify(source, extension, &info, outType);
		if (status == B_OK) {
			float score = info.quality * info.capability;
			if (score > bestScore) {
				bestScore = score;
				best.addOn = addOn.get();
				best.info = info;
				best.status = B_OK;
			}
		} else if (best.addOn == nullptr && RefusalRank(status) > RefusalRank(best.status)) {
			best.status = status;
		}
	}
	// Leaves the stream at its start for whoever reads it next, wherever the last add-on stopped.
	source->Seek(0, SEEK_SET);
	return best;
}

Roster::Choice Roster::ChooseFor(uint32 inType, uint32 outType) const
{
	Choice best;
	float bestScore = -1;
	for (const auto& addOn : fAddOns) {
		const translation_format* inRow = nullptr;
		bool producesOut = false;
		for (const translation_format* row : addOn->InputFormats()) {
			// The first row of inType supplies the score, even if a later row of the same type
			// rates higher.
			if (row->type == inType && inRow == nullptr)
				inRow = row;
			producesOut = producesOut || row->type == outType;
		}
		for (const translation_format* row : addOn->OutputFormats())
			producesOut = producesOut || row->type == outType;
		if (inRow == nullptr || !producesOut)
			continue;
		float score = inRow->quality * inRow->capability;
		if (score > bestScore) {
			bestScore = score;
			best.addOn = addOn.get();
			best.status = B_OK;
		}
	}
	// Set even when nothing was found; the status, not the type, tells whether there is a choice.
	// The other info fields keep their zero values.
	best.info.type = inType;
	return best;
}
