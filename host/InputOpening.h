// What transkit reads when a name is given as an input, decided here for
// every verb, every frame and every list of names:
//   - a regular file is streamed through a BFile, never read whole;
//   - "-" is standard input, and a pipe, a FIFO or a terminal likewise: read
//     only as far as the add-ons ask, at most --max-input bytes held
//     (StreamInput);
//   - a directory fails as it always did (B_IS_A_DIRECTORY);
//   - any other device (/dev/zero, /dev/urandom, a disk) and a socket are
//     refused before they are opened (opening some devices does something:
//     a tape rewinds, a watchdog starts). --allow-devices asks for them: a
//     block device is then read as a file, a character device as a stream;
//     standard input redirected from a device is read as any standard input;
//   - InputUse::kFilesOnly (convert) refuses everything but a regular file.
// No open() here waits: a FIFO is opened without waiting for a writer and
// then waits for its first bytes as any stream waits for data.
#ifndef INPUT_OPENING_H
#define INPUT_OPENING_H

#include <memory>
#include <string>

#include "DataIO.h"
#include "LimitOptions.h"

enum class InputUse {
	kAny,
	kFilesOnly,  // regular files only: a job of many files never waits on a stream
};

// The input as a stream for the add-ons. Null with a message naming the
// file (and, when status is given, the failure's status) on failure.
std::unique_ptr<BPositionIO> OpenInput(const std::string& path, const LimitOptions& limits,
	std::string* error, status_t* status = nullptr, InputUse use = InputUse::kAny);

// Reads a whole input (a frame list, a list of names) into text by the same
// rules, at most --max-input bytes. False with a message naming the file.
bool ReadInputText(const std::string& path, const LimitOptions& limits, std::string* text,
	std::string* error);

// After an add-on read source (opened by OpenInput): when reading a
// stream stopped short (--max-input, no memory, a read error) the message
// naming the input with its status, else "" (and *status untouched).
std::string InputReadProblem(const BPositionIO* source, const std::string& name,
	const LimitOptions& limits, status_t* status);

#endif
