// Opening the files a user names as streams; "-" is standard input/output.
#ifndef HOST_STREAMS_H
#define HOST_STREAMS_H

#include <memory>
#include <string>

#include "DataIO.h"

// A regular file is streamed through a BFile, never read whole; standard
// input and anything else that cannot seek (a pipe, a FIFO, /dev/stdin, a
// process substitution) is read whole into memory. Null with a message (and, when
// status is given, the failure's status) on failure.
std::unique_ptr<BPositionIO> OpenInput(const std::string& path, std::string* error,
	status_t* status = nullptr);

// "standard input" for "-", else the path: the name messages use.
std::string InputName(const std::string& path);

// True when both paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// True when path names the regular file standard output writes to (as with
// "OUT - >>IN"): writing it while reading it would never end.
bool IsStandardOutput(const std::string& path);

#endif
