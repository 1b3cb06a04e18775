// One shard's share of a convert job that was listed once: the lines
// `transkit convert --dry-run --shard K/N` printed for it, read back byte for
// byte. A driver that lists a large job once hands each shard its share, so
// that no shard walks and names the whole job again.
#ifndef CONVERT_SHARE_H
#define CONVERT_SHARE_H

#include <string>
#include <vector>

#include "ConvertInputs.h"

// Reads the string literal at text[*at] as JsonString wrote it: "\u0080" to
// "\u00ff" stand for the single bytes of a name that is not UTF-8, as
// JsonString writes them, so the bytes come back exactly. Moves *at past
// it. False for anything else (no literal there, a bad or wider escape).
bool ReadJsonName(const std::string& text, size_t* at, std::string* name);

// Reads the share in text: one {"input":..,"output":..} line per input, as
// --dry-run prints them, in their order (empty lines are passed over); the
// inputs get their path and output, and are left undescribed. False with a
// message naming the line when a line is anything else.
bool ParseShare(const std::string& text, std::vector<ConvertInput>* inputs, std::string* error);

// ParseShare on the file at path ("-" standard input); the message names it.
bool ReadShare(const std::string& path, const LimitOptions& limits,
	std::vector<ConvertInput>* inputs, std::string* error);

#endif
