// One file translated into one output, the way `transkit translate` does it
// and the way each file of `transkit convert` goes: the input read (a PNG
// decoded into a bitmap stream first), an add-on chosen (by identification,
// or by the given input type), its output written through an OutputFile
// (or, for PNG output, its bitmap stream written as a PNG).
#ifndef FILE_TRANSLATION_H
#define FILE_TRANSLATION_H

#include <memory>
#include <optional>
#include <string>

#include "OutputFile.h"
#include "Roster.h"

struct TranslationRequest {
	uint32 outType = 0;               // what the add-on is asked for
	bool png = false;                 // write the add-on's 'bits' stream as PNG
	std::optional<uint32> inType;     // skip identification
	BMessage* extension = nullptr;    // the settings message, or none
};

// Opens path ("-": standard input) for translation; a PNG file is decoded
// into an in-memory bitmap stream. Null with the status and a message naming
// the file on failure.
std::unique_ptr<BPositionIO> OpenTranslationSource(const std::string& path,
	status_t* status, std::string* error);

// True when the file at path starts as a PNG does (it is then decoded by
// OpenTranslationSource rather than streamed).
bool IsPngFile(BPositionIO* stream);

// The add-on for source: the one the roster picks for the input type, else
// the one identification picks. With details given, identification also asks
// the add-on for what it tells cheaply (TranslatorExtensions.h) and leaves it
// there; the choice is the same either way.
Roster::Choice ChooseAddOn(const Roster& roster, BPositionIO* source,
	const TranslationRequest& request, BMessage* details = nullptr);

// Translates source with the chosen add-on into output (opened by the
// caller) and finishes it, without committing it. On failure returns the
// status with a message (without the file's name) and discards the output.
// *bytesOut is what was written.
status_t TranslateInto(const Roster::Choice& choice, BPositionIO* source,
	const TranslationRequest& request, OutputFile* output, int64* bytesOut, std::string* error);

#endif
