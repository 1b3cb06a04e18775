// One roster translation from a source to a destination, with its failure
// told in words. Every route of the host runs its translations through
// here: translate and convert (FileTranslation), each frame animate reads
// and the animation it writes, each PNG of --via kmed. So one failure reads
// the same on every route: a read of the source that stopped short, the
// bitmap between two add-ons that found no room, --max-output met, a write
// the destination refused, a limit the add-on met, the add-on's own words
// for its failure, else its status in plain words.
#ifndef TRANSLATION_H
#define TRANSLATION_H

#include <optional>
#include <string>
#include <vector>

#include "LimitOptions.h"
#include "TranslatorRoster.h"

struct TranslationCall {
	BPositionIO* source = nullptr;
	// Named when a read of the source fails.
	std::string sourceName;
	// The file named by the words about the data (a limit met, the
	// add-on's words, its status); the source's name when empty.
	std::string subject;
	// What was being done, said before the status's words when the status
	// is all there is to tell ("cannot write the frame as PNG"); none when
	// empty.
	std::string doing;
	// The source's type (and the add-on to read it; 0 lets the roster
	// choose); without it the roster identifies the source.
	std::optional<translator_info> sourceInfo;
	BPositionIO* destination = nullptr;
	// Named when a write of the destination fails or reaches --max-output.
	std::string destinationName;
	// The destination is thrown away when the call fails (a temporary file
	// renamed into place only on success): the add-ons are told so
	// (B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE) and may write it in one
	// reading of the source.
	bool discardedOnFailure = false;
	uint32 outType = 0;
	uint32 flags = 0;  // TranslateRouted's: B_TRANSLATE_REENCODE
	LimitOptions limits;
	// The bytes the destination may still take under --max-output (files
	// of one run share it); none for no limit. With 0 left the call fails
	// before the add-on is asked.
	std::optional<int64> outputRoom;
};

struct TranslationResult {
	status_t status = B_OK;
	// The failure as transkit prints it after "transkit: "; empty on success.
	std::string message;
	// What the add-on read otherwise than written, each "SUBJECT: words";
	// told whether the translation succeeded or not.
	std::vector<std::string> warnings;
	// The add-on made the output of data that ended early or was damaged
	// (B_TRANSLATOR_EXT_INCOMPLETE): kept, but the run ends with status 1.
	bool incomplete = false;
	int64 reach = 0;  // the furthest byte written to the destination
	bool roomReached = false;  // a write went beyond call.outputRoom
	translation_route route{};
};

// Runs the call. settings is the settings message: the limits are put in,
// and the add-on is asked for its words on failure and its warnings; it
// stays as the add-on left it (what else it told on request).
TranslationResult TranslateAndExplain(const BTranslatorRoster& roster, const TranslationCall& call,
	BMessage* settings);

#endif
