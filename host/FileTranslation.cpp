#include "FileTranslation.h"

#include "FrameKeepingTypes.h"

#include "HostStreams.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "TranslatorExtensions.h"

FileTranslation::FileTranslation(const BTranslatorRoster& roster,
	const TranslationRequest& request) :
	fRoster(roster),
	fRequest(request),
	fExtension(request.settings)
{
	fOutput.SetDurable(request.durable);
	fOutput.SetUnnamed(request.unnamed);
	fOutput.SetFilesOnly(request.filesOnly);
}

status_t FileTranslation::_Fail(status_t status, const std::string& message)
{
	fMessage = message;
	return status;
}

status_t FileTranslation::Prepare(const std::string& input, BMessage* details)
{
	fInput = input;
	std::string error;
	status_t status = B_OK;
	fSource = OpenInput(input, fRequest.limits, &error, &status,
		fRequest.filesOnly ? InputUse::kFilesOnly : InputUse::kAny);
	if (!fSource)
		return _Fail(status != B_OK ? status : B_ERROR, error);
	return _PrepareSource(details);
}

status_t FileTranslation::Prepare(std::unique_ptr<BPositionIO> source, const std::string& name,
	BMessage* details)
{
	fInput = name;
	fSource = std::move(source);
	if (!fSource)
		return _Fail(B_BAD_VALUE, InputName(name) + ": no source");
	return _PrepareSource(details);
}

status_t FileTranslation::_PrepareSource(BMessage* details)
{
	// The settings message always carries the limits (0 where there is none).
	AddLimits(&fExtension, fRequest.limits);
	if (fRequest.threads > 0) {
		fExtension.RemoveName(B_TRANSLATOR_EXT_THREADS);
		fExtension.AddInt32(B_TRANSLATOR_EXT_THREADS, fRequest.threads);
	}
	// --from names the type; with one add-on loaded, that add-on reads it,
	// else the format tables choose. Without it the roster identifies IN.
	if (fRequest.inType) {
		fInfo.type = *fRequest.inType;
		fInfo.translator = fRoster.CountTranslators() == 1 ? 1 : 0;
	} else if (details != nullptr) {
		*details = fExtension;
		details->AddBool(B_TRANSLATOR_EXT_DETAILS, true);
		translator_info ignored{};
		fRoster.Identify(fSource.get(), details, &ignored, 0, nullptr, fRequest.outType);
		fSource->Seek(0, SEEK_SET);
	}
	return B_OK;
}

status_t FileTranslation::_Translate(BPositionIO* target, std::optional<int64> outputRoom,
	const std::string& outputName)
{
	TranslationCall call;
	call.source = fSource.get();
	call.sourceName = InputName(fInput);
	if (fRequest.inType)
		call.sourceInfo = fInfo;
	call.destination = target;
	call.destinationName = outputName;
	call.outType = fRequest.outType;
	call.flags = fRequest.reencode ? uint32(B_TRANSLATE_REENCODE) : 0u;
	call.limits = fRequest.limits;
	call.outputRoom = outputRoom;
	if (_ReadsFrames())
		return _TranslateFrames(call);
	TranslationResult result = TranslateAndExplain(fRoster, call, &fExtension);
	fRoute = result.route;
	fWarnings = std::move(result.warnings);
	fIncomplete = result.incomplete;
	if (result.status != B_OK)
		return _Fail(result.status, result.message);
	fBytesOut = result.reach;
	return B_OK;
}

bool FileTranslation::_ReadsFrames()
{
	// A bitmap is one picture, and an animated bitmap stream is what the
	// reader writes itself.
	if (fRequest.outType == B_TRANSLATOR_BITMAP || fRequest.outType == B_TRANSLATOR_ANIMATED_BITMAP)
		return false;
	// The add-on that reads the source as an animated bitmap stream, if any;
	// a source already of the wanted type is copied unless re-encoded, and
	// one already a 'kmed' stream goes straight to the writer.
	BMessage probe(fExtension);
	translator_info info{};
	status_t status = fRequest.inType
		? fRoster.FindTranslator(*fRequest.inType, B_TRANSLATOR_ANIMATED_BITMAP, &info)
		: fRoster.Identify(fSource.get(), &probe, &info, 0, nullptr, B_TRANSLATOR_ANIMATED_BITMAP);
	fSource->Seek(0, SEEK_SET);
	if (status != B_OK || info.type == B_TRANSLATOR_ANIMATED_BITMAP
		|| (info.type == fRequest.outType && !fRequest.reencode))
		return false;
	if (!fRequest.inType && info.group != B_TRANSLATOR_ANIMATED_BITMAP)
		return false;
	translator_info writer{};
	if (!KeepsFrames(info.type, fRequest.outType)
		|| fRoster.FindTranslator(B_TRANSLATOR_ANIMATED_BITMAP, fRequest.outType, &writer) != B_OK)
		return false;
	fFramesReader = info;
	return true;
}

status_t FileTranslation::_TranslateFrames(TranslationCall call)
{
	// The frames composed by the reader, in memory while small, else in a
	// temporary file.
	BSpoolIO frames;
	TranslationCall read = call;
	read.sourceInfo = fFramesReader;
	read.destination = &frames;
	read.destinationName = SpoolName(frames);
	read.outType = B_TRANSLATOR_ANIMATED_BITMAP;
	read.flags = 0;
	read.outputRoom = std::nullopt;
	BMessage readSettings(fExtension);
	readSettings.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	TranslationResult result = TranslateAndExplain(fRoster, read, &readSettings);
	fWarnings = std::move(result.warnings);
	if (result.status != B_OK)
		return _Fail(result.status, result.message);
	const translator_id reader = result.route.reader;

	// The writer takes each frame as a whole picture, and the loop count the
	// reader told unless the settings name one.
	BMessage writeSettings(fExtension);
	writeSettings.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	int32 loop = 0;
	if (writeSettings.FindInt32("loop", &loop) != B_OK
		&& readSettings.FindInt32(B_TRANSLATOR_EXT_LOOP, &loop) == B_OK)
		writeSettings.AddInt32("loop", loop);
	frames.Seek(0, SEEK_SET);
	call.source = &frames;
	call.sourceName = SpoolName(frames);
	call.subject = InputName(fInput);
	translator_info kmed{};
	kmed.type = B_TRANSLATOR_ANIMATED_BITMAP;
	call.sourceInfo = kmed;
	call.flags = 0;
	result = TranslateAndExplain(fRoster, call, &writeSettings);
	fRoute = result.route;
	fRoute.writer = fRoute.reader;
	fRoute.reader = reader;
	fRoute.sourceType = fFramesReader.type;
	fRoute.through = B_TRANSLATOR_ANIMATED_BITMAP;
	for (std::string& warning : result.warnings)
		fWarnings.push_back(std::move(warning));
	fExtension = writeSettings;
	if (result.status != B_OK)
		return _Fail(result.status, result.message);
	fBytesOut = result.reach;
	return B_OK;
}

status_t FileTranslation::TranslateToSpool(BSpoolIO* destination)
{
	return _Translate(destination, std::nullopt, SpoolName(*destination));
}

status_t FileTranslation::TranslateTo(BPositionIO* destination, const std::string& name)
{
	const int64 maxOutput = fRequest.limits.maxOutput;
	return _Translate(destination, maxOutput > 0 ? std::optional<int64>(maxOutput) : std::nullopt,
		name);
}

status_t FileTranslation::Write(const std::string& output)
{
	std::string error;
	if (status_t status = fOutput.Open(output, &error); status != B_OK)
		return _Fail(status, error);
	const int64 maxOutput = fRequest.limits.maxOutput;
	status_t status = _Translate(fOutput.Stream(),
		maxOutput > 0 ? std::optional<int64>(maxOutput) : std::nullopt, OutputName(output));
	if (status == B_OK && (status = fOutput.Finish(&error)) != B_OK)
		fMessage = error;
	if (status != B_OK)
		fOutput.Discard();
	// Only the rename is left: the input is not needed any more.
	fSource.reset();
	return status;
}

status_t FileTranslation::Commit()
{
	std::string error;
	if (status_t status = fOutput.Commit(&error); status != B_OK)
		return _Fail(status, error);
	return B_OK;
}
