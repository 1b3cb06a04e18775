#include "FramePngs.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "Commands.h"
#include "KmedReader.h"
#include "OutputFile.h"
#include "StatusName.h"
#include "StreamSlice.h"
#include "Translation.h"
#include "TranslatorFormats.h"
#include "WorkPool.h"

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

// How many frames are written at once: the cores this process may use,
// one when --max-output shares its budget among the files in frame order
// or when the frames' open files would not fit the open-file limit, and no
// more than an address-space limit (ulimit -v) leaves room for, each writer
// counted at two of the largest frame's pictures and its stack.
int FrameWriters(const KmedStream& animation, const LimitOptions& limits)
{
	if (limits.maxOutput > 0 || animation.frames.size() < 2)
		return 1;
	int writers = WorkPool::AvailableCores();
	struct rlimit space;
	if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
		uint64 largest = 0;
		for (const KmedFrame& frame : animation.frames)
			largest = std::max<uint64>(largest, 4 * uint64(frame.image.width) * frame.image.height);
		uint64 mapped = 0;
		std::ifstream statm("/proc/self/statm");
		if (statm >> mapped)
			mapped *= uint64(sysconf(_SC_PAGESIZE));
		const uint64 each = 2 * largest + 8 * 1024 * 1024;
		uint64 room = space.rlim_cur > mapped ? (space.rlim_cur - mapped) / 2 : 0;
		writers = int(std::min<uint64>(uint64(writers), std::max<uint64>(1, room / each)));
	}
	// Each frame written keeps its file open until all are renamed; only
	// one writer at a time when they would not all fit beside the writers'
	// own (the one writer then lets a finished frame's file go when it must).
	struct rlimit files;
	if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
		&& animation.frames.size() + 4 * size_t(writers) + 32 > files.rlim_cur)
		writers = 1;
	return writers;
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
	// run behind and every file that was there before as it was. The frames
	// are written on several threads at once, each read from the stream in
	// place; what is told of them comes in frame order, and the first failure
	// in that order is the one told (frames after it are not renamed).
	const size_t count = animation.frames.size();
	std::vector<std::unique_ptr<OutputFile>> files(count);
	for (std::unique_ptr<OutputFile>& file : files)
		file = std::make_unique<OutputFile>();
	struct Written {
		bool done = false;
		status_t status = B_OK;
		std::string message;
	};
	std::vector<Written> written(count);
	std::mutex lock;
	std::condition_variable finished;
	int64 used = 0;  // with --max-output, one writer: the files in order
	auto writeFrame = [&](size_t i) {
		std::string message;
		status_t status = WriteOnePng(roster, frames, framesName, animation.frames[i], settings,
			FramePngPath(output, i + 1), files[i].get(), limits, &used, &message);
		std::lock_guard<std::mutex> held(lock);
		written[i] = Written{true, status, std::move(message)};
		finished.notify_all();
	};
	std::unique_ptr<WorkPool> pool;
	try {
		pool = std::make_unique<WorkPool>(count, FrameWriters(animation, limits), writeFrame);
	} catch (const std::system_error& failure) {
		return Fail("cannot start a thread to write the frames: "
			+ StatusMessage(StatusFromErrno(failure.code().value())));
	}
	{
		for (size_t i = 0; i < count; i++) {
			std::unique_lock<std::mutex> held(lock);
			finished.wait(held, [&] { return written[i].done; });
			if (written[i].status != B_OK) {
				error = written[i].message;
				held.unlock();
				pool->StopHandingOut();
				pool->Join();
				return Fail(error);
			}
			held.unlock();
			const KmedFrame& frame = animation.frames[i];
			printf("frame %zu: %u x %u at (%d, %d), time %u (%.2f s): %s\n", i + 1,
				unsigned(frame.image.width), unsigned(frame.image.height), int(frame.image.left),
				int(frame.image.top), unsigned(frame.time), frame.time / 100.0,
				FramePngPath(output, i + 1).c_str());
		}
	}
	pool->Join();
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
