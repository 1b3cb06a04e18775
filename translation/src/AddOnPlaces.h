// Where add-ons are found: the file system side of loading them.
#ifndef ADD_ON_PLACES_H
#define ADD_ON_PLACES_H

#include <optional>
#include <string>
#include <vector>

bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);

// The non-empty parts of a colon-separated list.
std::vector<std::string> SplitColons(const std::string& text);

// The entries of TRANSKIT_ADDONS, none at all when it is unset or empty (a
// list of colons alone lists no entry, and is not unset): the one place
// that reads the variable.
std::optional<std::vector<std::string>> ListedPlaces();

// The entries of TRANSKIT_ADDONS when it is set and not empty, else the
// default directory.
std::vector<std::string> DefaultPlaces();

// The .so files of a directory, sorted by name. False when it cannot be read.
bool AddOnFiles(const std::string& directory, std::vector<std::string>* files);

// The file name without directory and extension.
std::string FileStem(const std::string& path);

// Why an add-on place may not be trusted, or "": a file or directory that
// other users may write to (a file whose directory they may change without
// the sticky bit counts too), as a shell refuses such a PATH entry.
std::string Untrusted(const std::string& path);

// True when name is the file's stem or file name, in any case.
bool NamesFile(const std::string& name, const std::string& path);

#endif
