// A folder tree for convert to work on: real files from tests/fixtures,
// generated ones (bitmap streams, XPM text, GIFs made by the add-on) and
// broken ones (cut short, or not images at all), and the helpers the
// convert tests share.
#ifndef CONVERT_TREE_H
#define CONVERT_TREE_H

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "TestFiles.h"

// Writes bytes to path, creating its directories.
void PutFile(const std::string& path, const std::string& bytes);
std::string FileText(const std::string& path);
bool FileExists(const std::string& path);

// The relative paths of the regular files under root, hidden ones included.
std::vector<std::string> FilesUnder(const std::string& root);

// A width x height B_RGBA32 bitmap stream of a pattern seeded by seed.
std::string PatternBits(int width, int height, int seed);
// A small XPM image (two colours, one of them None).
std::string SmallXpm();

// Builds under root: real GIFs and PNGs in "real/", generated bitmaps, XPMs
// and GIFs in "made/" and "made/deeper/", broken files in "broken/" (cut
// GIFs, a cut bitmap, text named .gif). Returns the relative paths of the
// broken ones.
std::vector<std::string> BuildTree(const std::string& root);

// What `transkit translate --to type [settings] input` writes, or "" with
// the exit code set when it fails.
std::string TranslateBytes(const std::string& input, const std::string& type,
	const std::vector<std::string>& settings, int* exitCode);

// The entries of a convert report, one map of field to raw JSON value
// (strings without quotes) per input, from its one-entry-a-line form.
std::vector<std::map<std::string, std::string>> ReportEntries(const std::string& reportText);

// Starts transkit with arguments in the background, its output to files in
// directory ("stdout", "stderr"); returns its pid. openFiles > 0 limits the
// files it may hold open.
pid_t StartTranskit(const std::vector<std::string>& arguments, const std::string& directory,
	size_t openFiles = 0);

#endif
