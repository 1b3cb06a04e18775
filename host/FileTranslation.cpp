#include "FileTranslation.h"

#include "FrameKeepingTypes.h"

#include <vector>

#include "HostStreams.h"
#include "PixelKeepingSettings.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "StatusName.h"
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
		_TakeDetails(*details);
	}
	return B_OK;
}

status_t FileTranslation::_Translate(BPositionIO* target, std::optional<int64> outputRoom,
	const std::string& outputName)
{
	_Plan();
	TranslationCall call;
	call.source = fSource.get();
	call.sourceName = InputName(fInput);
	if (fRequest.inType)
		call.sourceInfo = fInfo;
	call.destination = target;
	call.destinationName = outputName;
	// A named file is written to a temporary one, removed on a failure.
	call.discardedOnFailure = target == fOutput.Stream() && fOutput.IsReplaced();
	call.outType = fRequest.outType;
	call.flags = fRequest.reencode ? uint32(B_TRANSLATE_REENCODE) : 0u;
	call.limits = fRequest.limits;
	call.outputRoom = outputRoom;
	status_t status = B_OK;
	if (fFramesRoute) {
		status = _TranslateFrames(call);
	} else {
		TranslationResult result = TranslateAndExplain(fRoster, call, &fExtension);
		fRoute = result.route;
		fRoomReached = result.roomReached;
		fWarnings = std::move(result.warnings);
		fIncomplete = result.incomplete;
		if (result.status != B_OK)
			return _Fail(result.status, result.message);
		fBytesOut = result.reach;
	}
	if (status != B_OK)
		return status;
	// An animation written as one image: the bitmap stream itself, or a type
	// reached through it (a still PNG, XPM, JPEG), holds the composite only.
	if (fFrames > 1
		&& (fRequest.outType == B_TRANSLATOR_BITMAP || fRoute.through == B_TRANSLATOR_BITMAP)) {
		fFlattened = true;
		fWarnings.push_back(InputName(fInput) + ": " + std::to_string(fFrames)
			+ " frames became one image; --via kmed or an animated type (gif, apng, webp) keeps "
			  "them");
	}
	return B_OK;
}

void FileTranslation::_Plan()
{
	if (fPlanned)
		return;
	fPlanned = true;
	fFramesRoute = _ReadsFrames();
	const uint32 gif = FourCC("GIF ");
	const uint32 sourceType = fRequest.inType ? *fRequest.inType : fSourceType;
	fNeverLarger = fRequest.reencode && sourceType == gif && fRequest.outType == gif
		&& KeepsPixels(fRequest.settings);
	// Changing no pixel, the writer keeps each image's own colours rather
	// than mapping them into its default (web safe) palette: palette best
	// keeps an image's colours exactly where the table holds them all (the
	// optimized mapper maps by 8 x 8 x 8 cells and may merge near colours).
	// An opaque image of one frame needs no transparent entry, so all 256 of
	// its colours fit; the animation writer leaves the entry out by itself
	// where no pixel needs it. With optimize the optimizer's one global table
	// holds every colour exactly wherever they fit 256, whatever the
	// palette; best still matters for an animation of more colours, which
	// the plain writer then codes frame by frame, each frame's colours kept
	// where its own table holds them.
	if (fNeverLarger) {
		fExtension.RemoveName("palette");
		fExtension.AddInt32("palette", 4);
		if (fOpaque && !fFramesRoute) {
			fExtension.RemoveName("transparency");
			fExtension.AddInt32("transparency", 0);
		}
	}
}

void FileTranslation::_TakeDetails(const BMessage& details)
{
	details.FindInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, &fFrames);
	bool transparent = true;
	fOpaque = details.FindBool(B_TRANSLATOR_EXT_DETAIL_TRANSPARENT, &transparent) == B_OK
		&& !transparent;
}

bool FileTranslation::_ReadsFrames()
{
	// An animated bitmap stream is what the reader writes itself.
	if (fRequest.outType == B_TRANSLATOR_ANIMATED_BITMAP)
		return false;
	// A bitmap is one picture: only the frame count is wanted, for the
	// warning that an animation became one image, when Prepare did not
	// learn it.
	if (fRequest.outType == B_TRANSLATOR_BITMAP && (fFrames > 0 || fRequest.inType))
		return false;
	// The add-on that reads the source as an animated bitmap stream, if any,
	// and the frames it tells (identification details: counted without
	// decoding a pixel). With --from there is no identification, so no
	// frame count: such a source keeps the route through the bitmap stream.
	BMessage probe(fExtension);
	if (fFrames == 0)
		probe.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	translator_info info{};
	status_t status = fRequest.inType
		? fRoster.FindTranslator(*fRequest.inType, B_TRANSLATOR_ANIMATED_BITMAP, &info)
		: fRoster.Identify(fSource.get(), &probe, &info, 0, nullptr, B_TRANSLATOR_ANIMATED_BITMAP);
	fSource->Seek(0, SEEK_SET);
	if (fFrames == 0)
		_TakeDetails(probe);
	if (status == B_OK)
		fSourceType = info.type;
	if (fRequest.outType == B_TRANSLATOR_BITMAP)
		return false;
	// A source already of the wanted type is copied unless re-encoded, and
	// one already a 'kmed' stream goes straight to the writer.
	if (status != B_OK || info.type == B_TRANSLATOR_ANIMATED_BITMAP
		|| (info.type == fRequest.outType && !fRequest.reencode))
		return false;
	if (!fRequest.inType && info.group != B_TRANSLATOR_ANIMATED_BITMAP)
		return false;
	translator_info writer{};
	if (!KeepsFrames(info.type, fRequest.outType, fFrames)
		|| fRoster.FindTranslator(B_TRANSLATOR_ANIMATED_BITMAP, fRequest.outType, &writer) != B_OK)
		return false;
	fFramesReader = info;
	return true;
}

status_t FileTranslation::_TranslateFrames(TranslationCall call)
{
	// The frames composed by the reader, in memory while small, else in a
	// temporary file. Composed rather than raw, for a GIF to GIF too: the raw
	// stream carries no disposal (each frame only its own rectangle), so a
	// writer painting raw frames over each other would show a disposal 2 or
	// 3 file wrongly; composed frames are what a viewer shows, and the GIF
	// writer finds each frame's changed rectangle and its own disposal from
	// them again, so every composed frame of the output equals the input's
	// (or the input's mapped by the palette setting).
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
	fRoomReached = result.roomReached;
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
	const std::optional<int64> room
		= maxOutput > 0 ? std::optional<int64>(maxOutput) : std::nullopt;
	_Plan();
	status_t status = B_OK;
	if (fNeverLarger) {
		// The re-encoded GIF is held aside until it is known to be no larger
		// than the input: it may take no more room than the input (or
		// --max-output, when that is less), and one that would take more is
		// stopped there and the input's own bytes are written instead.
		const off_t inputSize = fSource->Seek(0, SEEK_END);
		if (inputSize < 0) {
			fOutput.Discard();
			return _Fail(status_t(inputSize),
				InputName(fInput) + ": " + DescribeStatus(status_t(inputSize)));
		}
		const bool inputFits = !room || *room >= inputSize;
		BSpoolIO result;
		status = _Translate(&result, inputFits ? int64(inputSize) : *room, SpoolName(result));
		if (status == B_OK || (inputFits && fRoomReached)) {
			fMessage.clear();
			fKeptInput = status != B_OK || result.Seek(0, SEEK_END) > inputSize;
			status = _CopyOut(fKeptInput ? fSource.get() : &result,
				fKeptInput ? InputName(fInput) : SpoolName(result), output);
		}
	} else {
		status = _Translate(fOutput.Stream(), room, OutputName(output));
	}
	if (status == B_OK && (status = fOutput.Finish(&error)) != B_OK)
		fMessage = error;
	if (status != B_OK)
		fOutput.Discard();
	// Only the rename is left: the input is not needed any more.
	fSource.reset();
	return status;
}

status_t FileTranslation::_CopyOut(BPositionIO* from, const std::string& fromName,
	const std::string& output)
{
	if (off_t at = from->Seek(0, SEEK_SET); at < 0)
		return _Fail(status_t(at), fromName + ": " + DescribeStatus(status_t(at)));
	std::vector<char> buffer(size_t(1) << 16);
	int64 copied = 0;
	for (;;) {
		ssize_t got = from->Read(buffer.data(), buffer.size());
		if (got < 0) {
			return _Fail(status_t(got),
				fromName + ": cannot read: " + DescribeStatus(status_t(got)));
		}
		if (got == 0)
			break;
		ssize_t written = fOutput.Stream()->Write(buffer.data(), size_t(got));
		if (written != got) {
			status_t status = written < 0 ? status_t(written) : B_IO_ERROR;
			return _Fail(status, OutputName(output) + ": cannot write: " + DescribeStatus(status));
		}
		copied += got;
	}
	fBytesOut = copied;
	return B_OK;
}

status_t FileTranslation::Commit()
{
	std::string error;
	if (status_t status = fOutput.Commit(&error); status != B_OK)
		return _Fail(status, error);
	return B_OK;
}
