#include "FramePngs.h"

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "Commands.h"
#include "KmedReader.h"
#include "OutputFile.h"
#include "StatusName.h"
#include "StreamSlice.h"
#include "Translation.h"
#include "TranslatorFormats.h"

std::string FramePngPath(const std::string& output, size_t frame)
{
	char number[24];
	snprintf(number, sizeof(number), "-%04zu", frame);
	const std::string suffix = ".png";
	bool hasSuffix = output.size() >= suffix.size()
		&& output.compare(output.size() - suffix.size(), suffix.size(), suffix) == 0;
	std::string stem = hasSuffix ? output.substr(0, output.size() - suffix.size()) : output;
	return stem + number + suffix;
}

namespace {

// Writes one frame's bitmap stream as a PNG through output (opened on path)
// and finishes it; on failure returns the status with a message naming the
// file. maxOutput (0 for no limit) bounds all files of the run together;
// *used is what earlier files took and grows by this one.
status_t WriteOnePng(const BTranslatorRoster& roster, BPositionIO* frames,
	const std::string& framesName, const KmedFrame& frame, const BMessage& settings,
	const std::string& path, OutputFile* output, const LimitOptions& limits, int64* used,
	std::string* message)
{
	std::string error;
	if (status_t opened = output->Open(path, &error); opened != B_OK) {
		*message = error;
		return opened;
	}
	StreamSlice bits(frames, frame.bitsOffset, off_t(frame.bitsSize));
	TranslationCall call;
	call.source = &bits;
	call.sourceName = framesName;
	call.subject = OutputName(path);
	call.doing = "cannot write the frame as PNG";
	call.sourceInfo = translator_info{};
	call.sourceInfo->type = B_TRANSLATOR_BITMAP;
	call.destination = output->Stream();
	call.destinationName = OutputName(path);
	call.outType = B_PNG_FORMAT;
	call.limits = limits;
	if (limits.maxOutput > 0)
		call.outputRoom = limits.maxOutput - *used;
	BMessage extension(settings);
	TranslationResult result = TranslateAndExplain(roster, call, &extension);
	*used += result.reach;
	for (const std::string& warning : result.warnings)
		fprintf(stderr, "transkit: %s\n", warning.c_str());
	if (result.status != B_OK) {
		*message = result.message;
		output->Discard();
		return result.status;
	}
	if (status_t finished = output->Finish(&error); finished != B_OK) {
		*message = error;
		return finished;
	}
	return B_OK;
}

}  // namespace

int WriteFramePngs(const BTranslatorRoster& roster, BPositionIO* frames,
	const std::string& framesName, const BMessage& settings, const std::string& output,
	const LimitOptions& limits)
{
	std::string error;
	KmedStream animation;
	if (status_t status = IndexKmedStream(frames, &animation, &error); status != B_OK) {
		if (status != B_ILLEGAL_DATA)
			return Fail(framesName + ": " + error);
		return Fail("cannot express the add-on's output as PNG: " + error);
	}
	printf("%zu frame%s on a %u x %u screen\n", animation.frames.size(),
		animation.frames.size() == 1 ? "" : "s", unsigned(animation.width),
		unsigned(animation.height));
	// Every frame is written to its temporary file first; only when all are
	// whole do they replace their names, so a failure leaves no frame of this
	// run behind and every file that was there before as it was.
	std::vector<std::unique_ptr<OutputFile>> files;
	int64 used = 0;
	for (size_t i = 0; i < animation.frames.size(); i++) {
		const KmedFrame& frame = animation.frames[i];
		std::string path = FramePngPath(output, i + 1);
		files.push_back(std::make_unique<OutputFile>());
		if (WriteOnePng(roster, frames, framesName, frame, settings, path, files.back().get(),
				limits, &used, &error)
			!= B_OK)
			return Fail(error);
		printf("frame %zu: %u x %u at (%d, %d), time %u (%.2f s): %s\n", i + 1,
			unsigned(frame.image.width), unsigned(frame.image.height), int(frame.image.left),
			int(frame.image.top), unsigned(frame.time), frame.time / 100.0, path.c_str());
	}
	for (size_t i = 0; i < files.size(); i++) {
		if (files[i]->Commit(&error) != B_OK) {
			// Of the frames already renamed, the new ones go again; one
			// that replaced a file is kept rather than leave neither.
			for (size_t done = 0; done < i; done++) {
				if (!files[done]->Existed())
					unlink(files[done]->Path().c_str());
			}
			return Fail(error);
		}
	}
	return 0;
}
