// The files a convert job reads: found from its INPUT arguments (files,
// directories, name lists), each with the output it becomes, and the share
// of them one shard of a larger job takes.
#ifndef CONVERT_INPUTS_H
#define CONVERT_INPUTS_H

#include <string>
#include <sys/types.h>
#include <vector>

#include "LimitOptions.h"
#include "SupportDefs.h"

struct ConvertInput {
	std::string path;  // as opened
	std::string relative;  // the part mirrored under the output directory
	std::string output;  // the final output path
	off_t size = -1;  // -1 until known
	int64 modifiedNs = 0;  // the input's modification time
	dev_t device = 0;
	ino_t inode = 0;
	// Set when the input cannot be read at all (missing, unreadable
	// directory): the job reports it with this status and message.
	status_t listStatus = B_OK;
	std::string listMessage;
};

// Appends the names in text, separated by NUL bytes (as find -print0 writes
// them) or, when the text holds no NUL, by newlines (a CR before the newline
// ends the line too). Empty names are passed over.
void SplitNameList(const std::string& text, std::vector<std::string>* names);

// Reads the whole of path ("-" is standard input) into text, as any input
// is read (InputOpening.h: at most --max-input bytes). False with a message
// naming it when it cannot be read.
bool ReadListText(const std::string& path, const LimitOptions& limits, std::string* text,
	std::string* error);

// Reads a whole name list from path ("-" is standard input). False with a
// message when it cannot be read.
bool ReadNameList(const std::string& path, const LimitOptions& limits,
	std::vector<std::string>* names, std::string* error);

struct InputListing {
	// Directories named as inputs contribute their image files (those with
	// an extension of kImageExtensions); with recursive also those of their
	// subdirectories.
	bool recursive = false;
	// Walks pass over this directory (the output directory, when it lies in
	// an input tree, so that earlier outputs are not read as inputs).
	std::string excludedDirectory;
	// Files found in directories that already bear this extension are
	// passed over (they would be their own output).
	std::string passedOverExtension;
	// Regular files found in directories are not examined (size, times,
	// identity left unknown) until DescribeInputs: a shard examines only
	// its share.
	bool deferDescription = false;
	// Directories are read by this many threads at once; the inputs come
	// out in the same order whatever the number.
	int threads = 1;
};

// The extensions (lower case, without the dot) of the files a directory
// contributes.
extern const char* const kImageExtensions[];

// Expands names into inputs: a file stands for itself (its relative part is
// the name as given, made lexically clean; an absolute name, or one that
// climbs out with "..", keeps only its file name), a directory for the files
// under it (relative to it), sorted by name. A name that cannot be read
// becomes an input with listStatus set.
std::vector<ConvertInput> ListInputs(const std::vector<std::string>& names,
	const InputListing& listing);

// Examines the inputs ListInputs left undescribed: size, times, identity;
// one that is gone by now gets listStatus. With threads > 1 the files are
// shared out among that many threads (one stat each, in any order).
void DescribeInputs(std::vector<ConvertInput>* inputs, int threads = 1);

// "a/b" for "./a//b/", "../x" stays "../x"; "" for ".".
std::string CleanPath(const std::string& path);

// Keeps the share of inputs that shard index (1..count) of count takes: the
// inputs ordered by output path and dealt out in turn, so every shard of the
// same list takes a fixed, disjoint part and together they take all.
void SelectShard(std::vector<ConvertInput>* inputs, int index, int count);

// Parses "K/N" with 1 <= K <= N. False for anything else.
bool ParseShard(const std::string& text, int* index, int* count);

#endif
