// One file translated into one output: what `transkit translate` does once
// its options are read, and what `transkit convert` does for each of its
// files, so both write the same bytes and say the same words.
//
// Order: Prepare (the input opened, the limits put into the settings
// message), then Write (the output written through an OutputFile and
// finished), then Commit (renamed into place). Each step returns B_OK or the failure's status, with Message()
// telling it in the words translate prints after "transkit: ". A failed
// Write leaves no output.
#ifndef FILE_TRANSLATION_H
#define FILE_TRANSLATION_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LimitOptions.h"
#include "OutputFile.h"
#include "SpoolIO.h"
#include "Translation.h"
#include "TranslatorRoster.h"

struct TranslationRequest {
	uint32 outType = 0;  // the wanted type
	std::optional<uint32> inType;  // take the input to be of this type, unidentified
	BMessage settings;  // the --set fields
	// --set given: a source already of the wanted type is decoded and
	// encoded again with the settings rather than copied.
	bool reencode = false;
	LimitOptions limits;
	bool durable = false;  // flush each output to the device before the rename
	bool unnamed = false;  // write a new output unnamed until done (OutputFile)
	// Only regular files are read and replaced (convert): a FIFO, a device
	// or a socket at the input's or the output's name is refused, never
	// opened, so no worker waits on one.
	bool filesOnly = false;
	// The most threads the add-on may keep busy (B_TRANSLATOR_EXT_THREADS),
	// 0 to leave it to the add-on's libraries.
	int32 threads = 0;
};

class FileTranslation {
public:
	FileTranslation(const BTranslatorRoster& roster, const TranslationRequest& request);

	// With details given, the input is also identified with the add-ons
	// asked for what they tell cheaply (TranslatorExtensions.h), left in
	// *details (a failure to identify is left for Write to report).
	status_t Prepare(const std::string& input, BMessage* details = nullptr);
	// The same for a stream opened by the caller (the bytes a library
	// client holds), named name in the messages.
	status_t Prepare(std::unique_ptr<BPositionIO> source, const std::string& name,
		BMessage* details = nullptr);
	status_t Write(const std::string& output);
	status_t Commit();

	// For --via kmed, which translate writes itself: the add-on's output
	// into a spooling stream (in memory while small, else a temporary file);
	// a write it refuses is named as that temporary in the message.
	status_t TranslateToSpool(BSpoolIO* destination);
	// The add-on's output into a stream the caller holds (a buffer in
	// memory), named name in the messages; nothing is committed.
	status_t TranslateTo(BPositionIO* destination, const std::string& name);

	const std::string& Message() const { return fMessage; }
	// The settings message as the add-on left it (what it told on request,
	// TranslatorExtensions.h).
	const BMessage& Extension() const { return fExtension; }
	// What the add-on said it read otherwise than written (after Write or
	// TranslateToSpool), each as "INPUT: words".
	const std::vector<std::string>& Warnings() const { return fWarnings; }
	// Whether the add-on said its output was made of data that ended early
	// or was damaged (after Write or TranslateToSpool).
	bool Incomplete() const { return fIncomplete; }
	// The size of the finished output.
	int64 BytesOut() const { return fBytesOut; }
	// Which add-ons the translation went through (after Write or
	// TranslateToSpool).
	const translation_route& Route() const { return fRoute; }
	// The frames the source's reader told it holds, 0 when it told none
	// (after Prepare with details, or after Write or TranslateToSpool).
	int32 SourceFrames() const { return fFrames; }
	// Whether an animation became one image: the wanted type holds one
	// (bits, or a type reached through bits), so the specified composite was
	// written and a warning says so (after Write or TranslateToSpool).
	bool Flattened() const { return fFlattened; }
	// Whether the input's own bytes were written because the GIF re-encoded
	// with settings that change no pixel came out larger (after Write).
	bool KeptInput() const { return fKeptInput; }

private:
	status_t _Fail(status_t status, const std::string& message);
	// What Prepare does once the source is open: the limits and threads
	// into the settings message, the type or the details asked for.
	status_t _PrepareSource(BMessage* details);
	// Through TranslateAndExplain; outputRoom is --max-output, none for no limit.
	status_t _Translate(BPositionIO* destination, std::optional<int64> outputRoom,
		const std::string& outputName);
	// Learns, once, before anything is written, what the route needs: the
	// reader's type and frame count, whether the frames go through 'kmed'
	// (_ReadsFrames) and whether the request changes no pixel.
	void _Plan();
	// Whether the route keeps an animated source's frames
	// (FrameKeepingTypes.h): an add-on reads the source as frames and one
	// writes the wanted type from them; then fFramesReader names the reader.
	// Also sets fSourceType and fFrames from what the reader told.
	bool _ReadsFrames();
	// The frame count and transparency of what identification told.
	void _TakeDetails(const BMessage& details);
	// Copies from (from its start) into the output.
	status_t _CopyOut(BPositionIO* from, const std::string& fromName, const std::string& output);
	// The source through its composed frames into the wanted type.
	status_t _TranslateFrames(TranslationCall call);

	const BTranslatorRoster& fRoster;
	const TranslationRequest& fRequest;
	std::string fInput;
	std::unique_ptr<BPositionIO> fSource;
	BMessage fExtension;  // this call's own: an add-on may add to it
	translator_info fInfo{};
	translation_route fRoute{};
	translator_info fFramesReader{};
	bool fPlanned = false;
	bool fFramesRoute = false;  // through 'kmed' (_ReadsFrames)
	// GIF to GIF with settings that change no pixel (PixelKeepingSettings.h):
	// the result is never larger than the input.
	bool fNeverLarger = false;
	uint32 fSourceType = 0;  // as the reader took the source, 0 unknown
	int32 fFrames = 0;
	bool fOpaque = false;  // the reader told the source has no transparency
	bool fFlattened = false;
	bool fKeptInput = false;
	bool fRoomReached = false;  // the last write went beyond its room
	OutputFile fOutput;
	std::string fMessage;
	std::vector<std::string> fWarnings;
	bool fIncomplete = false;
	int64 fBytesOut = 0;
};

#endif
