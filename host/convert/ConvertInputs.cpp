#include "ConvertInputs.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "InputOpening.h"
#include "LowerCase.h"
#include "NumberText.h"
#include "StatusName.h"
#include "WorkPool.h"

const char* const kImageExtensions[]
	= {"gif", "xpm", "png", "bits", "kmed", "apng", "webp", "jpg", "jpeg", nullptr};

namespace {

std::string Extension(const std::string& name)
{
	size_t slash = name.rfind('/');
	size_t dot = name.rfind('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash)
		|| dot == (slash == std::string::npos ? 0 : slash + 1))
		return "";
	return LowerCase(name.substr(dot + 1));
}

bool IsImageName(const std::string& name)
{
	std::string extension = Extension(name);
	for (const char* const* known = kImageExtensions; *known != nullptr; known++) {
		if (extension == *known)
			return true;
	}
	return false;
}

std::string Join(const std::string& directory, const std::string& name)
{
	if (directory.empty())
		return name;
	if (directory.back() == '/')
		return directory + name;
	return directory + "/" + name;
}

void Describe(ConvertInput* input, const struct stat& info)
{
	input->size = info.st_size;
	input->modifiedNs = int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
	input->device = info.st_dev;
	input->inode = info.st_ino;
}

ConvertInput Unreadable(const std::string& path, const std::string& relative, int error,
	const char* what)
{
	ConvertInput input;
	input.path = path;
	input.relative = relative;
	input.listStatus = StatusFromErrno(error);
	input.listMessage
		= std::string("cannot ") + what + " " + path + ": " + StatusMessage(input.listStatus);
	return input;
}

// A directory as the walk reads it: its inputs and its subdirectories, in
// the order the inputs are listed (by name, a subdirectory's inputs where
// the subdirectory stands).
struct DirectoryNode {
	std::string path;
	std::string relative;
	int depth = 0;
	struct Item {
		ConvertInput input;
		DirectoryNode* directory = nullptr;  // else the input
	};
	std::vector<Item> items;

	void Flatten(std::vector<ConvertInput>* found)
	{
		for (Item& item : items) {
			if (item.directory != nullptr)
				item.directory->Flatten(found);
			else
				found->push_back(std::move(item.input));
		}
	}
};

// Reads directories on several threads: each one read gives its
// subdirectories to whichever thread is free.
struct Walk {
	const InputListing& listing;
	struct stat excluded { };
	bool hasExcluded = false;

	std::mutex lock;  // guards nodes, pending and outstanding
	std::condition_variable changed;
	std::deque<DirectoryNode> nodes;
	std::vector<DirectoryNode*> pending;
	size_t outstanding = 0;  // queued or being read

	Walk(const InputListing& listing) :
		listing(listing)
	{
	}

	DirectoryNode* Add(const std::string& path, const std::string& relative, int depth)
	{
		std::lock_guard<std::mutex> guard(lock);
		DirectoryNode& node = nodes.emplace_back();
		node.path = path;
		node.relative = relative;
		node.depth = depth;
		pending.push_back(&node);
		outstanding++;
		changed.notify_one();
		return &node;
	}

	// Reads directories until none is left to read.
	void Work()
	{
		std::unique_lock<std::mutex> guard(lock);
		for (;;) {
			changed.wait(guard, [&] { return !pending.empty() || outstanding == 0; });
			if (pending.empty())
				return;
			DirectoryNode* node = pending.back();
			pending.pop_back();
			guard.unlock();
			Read(node);
			guard.lock();
			if (--outstanding == 0)
				changed.notify_all();
		}
	}

	// Reads the directories added so far and those they contain.
	void Run(int threads)
	{
		std::vector<std::thread> helpers;
		for (int t = 1; t < threads; t++) {
			try {
				helpers.emplace_back([this] { Work(); });
			} catch (const std::system_error&) {
				break;  // fewer threads read them
			}
		}
		Work();
		for (std::thread& helper : helpers)
			helper.join();
	}

	// The image files of one directory (named path; relative is what its
	// files' relative parts start with), and its subdirectories to read.
	void Read(DirectoryNode* node)
	{
		const std::string& path = node->path;
		const std::string& relative = node->relative;
		std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
		if (dir == nullptr) {
			node->items.push_back({Unreadable(path, relative, errno, "read directory")});
			return;
		}
		struct Entry {
			std::string name;
			unsigned char type;
			bool operator<(const Entry& other) const { return name < other.name; }
		};
		std::vector<Entry> entries;
		while (dirent* entry = readdir(dir.get()))
			entries.push_back({entry->d_name, entry->d_type});
		dir.reset();
		std::sort(entries.begin(), entries.end());
		for (const Entry& entry : entries) {
			const std::string& name = entry.name;
			// Hidden entries are passed over: "." and "..", and among them
			// the temporaries of an interrupted job.
			if (name.empty() || name[0] == '.')
				continue;
			std::string child = Join(path, name);
			std::string childRelative = Join(relative, name);
			if (entry.type == DT_REG && listing.deferDescription) {
				if (!IsImageName(name)
					|| (!listing.passedOverExtension.empty()
						&& Extension(name) == LowerCase(listing.passedOverExtension)))
					continue;
				ConvertInput input;
				input.path = child;
				input.relative = childRelative;
				node->items.push_back({std::move(input)});
				continue;
			}
			struct stat info;
			// Links to files are followed, links to directories are not (no
			// loops, no walking out of the tree).
			if (lstat(child.c_str(), &info) != 0)
				continue;
			if (S_ISDIR(info.st_mode)) {
				bool isExcluded = hasExcluded && info.st_dev == excluded.st_dev
					&& info.st_ino == excluded.st_ino;
				if (listing.recursive && !isExcluded && node->depth < 256)
					node->items.push_back({{}, Add(child, childRelative, node->depth + 1)});
				continue;
			}
			if (S_ISLNK(info.st_mode) && stat(child.c_str(), &info) != 0)
				continue;
			if (!S_ISREG(info.st_mode) || !IsImageName(name))
				continue;
			if (!listing.passedOverExtension.empty()
				&& Extension(name) == LowerCase(listing.passedOverExtension))
				continue;
			ConvertInput input;
			input.path = child;
			input.relative = childRelative;
			Describe(&input, info);
			node->items.push_back({std::move(input)});
		}
	}
};

}  // namespace

std::string CleanPath(const std::string& path)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= path.size()) {
		size_t slash = path.find('/', start);
		if (slash == std::string::npos)
			slash = path.size();
		std::string part = path.substr(start, slash - start);
		start = slash + 1;
		if (part.empty() || part == ".")
			continue;
		if (part == ".." && !parts.empty() && parts.back() != "..")
			parts.pop_back();
		else
			parts.push_back(part);
	}
	std::string clean = !path.empty() && path[0] == '/' ? "/" : "";
	for (size_t i = 0; i < parts.size(); i++)
		clean += (i == 0 ? "" : "/") + parts[i];
	return clean;
}

void SplitNameList(const std::string& text, std::vector<std::string>* names)
{
	char separator = text.find('\0') != std::string::npos ? '\0' : '\n';
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find(separator, start);
		if (end == std::string::npos)
			end = text.size();
		size_t last = end;
		// A list written on Windows ends its lines with CR LF.
		if (separator == '\n' && last > start && text[last - 1] == '\r')
			last--;
		if (last > start)
			names->push_back(text.substr(start, last - start));
		start = end + 1;
	}
}

bool ReadListText(const std::string& path, const LimitOptions& limits, std::string* text,
	std::string* error)
{
	return ReadInputText(path, limits, text, error);
}

bool ReadNameList(const std::string& path, const LimitOptions& limits,
	std::vector<std::string>* names, std::string* error)
{
	std::string text;
	if (!ReadListText(path, limits, &text, error))
		return false;
	SplitNameList(text, names);
	return true;
}

std::vector<ConvertInput> ListInputs(const std::vector<std::string>& names,
	const InputListing& listing)
{
	Walk walk(listing);
	if (!listing.excludedDirectory.empty())
		walk.hasExcluded = stat(listing.excludedDirectory.c_str(), &walk.excluded) == 0;
	// The names in order: a file or an unreadable name stands for itself, a
	// directory for what its walk finds.
	DirectoryNode named;
	for (const std::string& name : names) {
		std::string clean = CleanPath(name);
		struct stat info;
		if (stat(name.c_str(), &info) != 0) {
			named.items.push_back({Unreadable(name, clean, errno, "open")});
			continue;
		}
		if (S_ISDIR(info.st_mode)) {
			named.items.push_back({{}, walk.Add(name, "", 0)});
			continue;
		}
		ConvertInput input;
		input.path = name;
		// Only a name inside the working directory is mirrored as it
		// stands; others keep their file name.
		if (clean.empty() || clean[0] == '/' || clean == ".." || clean.rfind("../", 0) == 0)
			input.relative = clean.substr(clean.rfind('/') + 1);
		else
			input.relative = clean;
		Describe(&input, info);
		named.items.push_back({std::move(input)});
	}
	walk.Run(listing.threads);
	std::vector<ConvertInput> found;
	named.Flatten(&found);
	return found;
}

void DescribeInputs(std::vector<ConvertInput>* inputs, int threads)
{
	auto describe = [inputs](size_t item) {
		ConvertInput& input = (*inputs)[item];
		if (input.listStatus != B_OK || input.size >= 0)
			return;
		struct stat info;
		int error = 0;
		const char* what = "open";
		if (stat(input.path.c_str(), &info) != 0) {
			error = errno;
		} else if (S_ISDIR(info.st_mode)) {
			// Only a listing read back (a shard's share) names a
			// directory as an input: one its walk could not read.
			std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(input.path.c_str()), closedir);
			error = dir == nullptr ? errno : EISDIR;
			what = dir == nullptr ? "read directory" : "open";
		}
		if (error != 0) {
			std::string output = input.output;
			input = Unreadable(input.path, input.relative, error, what);
			input.output = output;
			return;
		}
		Describe(&input, info);
	};
	// A thread is worth its start only for a few thousand files.
	size_t count = std::min<size_t>(threads > 1 ? size_t(threads) : 1, inputs->size() / 2048 + 1);
	if (count <= 1) {
		for (size_t item = 0; item < inputs->size(); item++)
			describe(item);
		return;
	}
	try {
		WorkPool pool(inputs->size(), int(count), describe);
		pool.Join();
	} catch (const std::system_error&) {
		// No thread at all: this one examines what is left.
		for (size_t item = 0; item < inputs->size(); item++)
			describe(item);
	}
}

bool ParseShard(const std::string& text, int* index, int* count)
{
	// K and N are counts as every option reads them.
	size_t slash = text.find('/');
	if (slash == std::string::npos)
		return false;
	int64 n = 0;
	int64 k = 0;
	if (!ReadNumber(text.substr(slash + 1), {NumberKind::kCount, 1, 1000000}, &n)
		|| !ReadNumber(text.substr(0, slash), {NumberKind::kCount, 1, n}, &k))
		return false;
	*index = int(k);
	*count = int(n);
	return true;
}

void SelectShard(std::vector<ConvertInput>* inputs, int index, int count)
{
	std::stable_sort(inputs->begin(), inputs->end(),
		[](const ConvertInput& a, const ConvertInput& b) {
			return a.output != b.output ? a.output < b.output : a.path < b.path;
		});
	std::vector<ConvertInput> share;
	for (size_t i = size_t(index - 1); i < inputs->size(); i += size_t(count))
		share.push_back(std::move((*inputs)[i]));
	inputs->swap(share);
}
