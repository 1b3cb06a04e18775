// The names a user gives for files: "-" is standard input/output.
#ifndef HOST_STREAMS_H
#define HOST_STREAMS_H

#include <memory>
#include <string>

#include "DataIO.h"
// OpenInput, the one way an input name is opened.
#include "InputOpening.h"

// "standard input" for "-", else the path: the name messages use.
std::string InputName(const std::string& path);

// True when both paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// True when path names the regular file standard output writes to (as with
// "OUT - >>IN"): writing it while reading it would never end.
bool IsStandardOutput(const std::string& path);

#endif
