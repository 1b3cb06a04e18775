/*
 * Connects giflib's read and write callbacks to a BPositionIO and owns the reading handle. Reads
 * made beside giflib go through the same read callback and are logged, so a replay can later feed
 * giflib the same results before it returns to the live stream. Exceptions are parked in the
 * shared context while giflib is on the stack and thrown again from the reader's own methods.
 */
#include "GifStreamAdapters.h"

#include <cstring>
#include <new>
#include <utility>

#include "GifErrors.h"

void GifReadLog::Clear()
{
	reads.clear();
	start = -1;
	bytes.clear();
	replaying = false;
	replayed = 0;
	replayedBytes = 0;
}

namespace {

int Replay(GifStreamContext* context, GifByteType* buffer, int length)
{
	GifReadLog& log = context->log;
	// Counted as handed out before any check, so a logged failure is used up like a successful
	// read.
	const GifReadLog::Read read = log.reads[log.replayed++];
	// After the last logged read, the next one goes to the stream, which already stands behind the
	// logged bytes because ReadAt leaves its position alone.
	if (log.replayed == log.reads.size())
		log.replaying = false;
	if (read.length != length) {
		log.replaying = false;
		return -1;
	}
	if (read.result <= 0)
		return read.result;
	if (log.start < 0) {
		// The offset sums the results handed out so far: after reads of 1 and 255 bytes, the next
		// starts at 256.
		memcpy(buffer, log.bytes.data() + log.replayedBytes, size_t(read.result));
	} else {
		ssize_t got = -1;
		try {
			got = context->stream->ReadAt(log.start + off_t(log.replayedBytes), buffer,
				size_t(read.result));
		} catch (...) {
			got = -1;
		}
		// A stream that does not give the same bytes again fails the read.
		if (got != read.result)
			return -1;
	}
	log.replayedBytes += size_t(read.result);
	return read.result;
}

}  // namespace

int ReadFromStream(GifFileType* gif, GifByteType* buffer, int length)
{
	auto* context = static_cast<GifStreamContext*>(gif->UserData);
	if (length < 0)
		return -1;
	context->lastLength = length;
	if (context->log.replaying) {
		const int replayed = Replay(context, buffer, length);
		if (replayed > 0)
			context->lastByte = buffer[replayed - 1];
		return replayed;
	}
	ssize_t result;
	try {
		result = context->stream->Read(buffer, size_t(length));
	} catch (...) {
		context->thrown = std::current_exception();
		result = -1;
	}
	// A failed read ends the data as surely as a short one.
	if (result < length)
		context->reachedEnd = true;
	if (result > 0)
		context->lastByte = buffer[result - 1];
	return int(result);
}

int WriteToStream(GifFileType* gif, const GifByteType* buffer, int length)
{
	auto* context = static_cast<GifStreamContext*>(gif->UserData);
	if (length < 0)
		return -1;
	try {
		return int(context->stream->Write(buffer, size_t(length)));
	} catch (...) {
		context->thrown = std::current_exception();
		return -1;
	}
}

int AdjustReadError(int code, const GifStreamContext& context)
{
	if (context.reachedEnd && (code == D_GIF_ERR_NO_SCRN_DSCR || code == 0))
		return D_GIF_ERR_READ_FAILED;
	return code;
}

GifReader::~GifReader()
{
	Close();
}

bool GifReader::Open(BPositionIO* stream)
{
	Close();
	// The old handle's UserData points at fContext, so it is closed before the context is reset.
	fContext = GifStreamContext{};
	fContext.stream = stream;
	SetPendingGifError(0);
	int error = 0;
	fGif = DGifOpen(&fContext, ReadFromStream, &error);
	_RethrowFromStream();
	fError = fGif == nullptr ? AdjustReadError(error, fContext) : 0;
	return fGif != nullptr;
}

void GifReader::NoteFailure()
{
	_RethrowFromStream();
	fError = AdjustReadError(fGif != nullptr ? fGif->Error : 0, fContext);
}

int GifReader::ReadLogged(void* reader, uint8* buffer, int length)
{
	GifReader* self = static_cast<GifReader*>(reader);
	GifReadLog& log = self->fContext.log;
	const int result = ReadFromStream(self->fGif, buffer, length);
	try {
		// Failed and short reads are logged too, so a replay ends where the first reading did.
		log.reads.push_back(GifReadLog::Read{length, result});
		if (result > 0 && log.start < 0)
			log.bytes.insert(log.bytes.end(), buffer, buffer + result);
	} catch (const std::bad_alloc&) {
		// Without its log the read cannot be handed to giflib again: the
		// reader's memory is out, as it would be for a row.
		self->fLogFailed = true;
		return -1;
	}
	return result;
}

void GifReader::ClearLog()
{
	fContext.log.Clear();
	fLogFailed = false;
	try {
		fContext.log.start = fContext.stream->Position();
	} catch (...) {
		fContext.log.start = -1;
	}
	if (fContext.log.start < 0)
		fContext.log.start = -1;
}

void GifReader::ReplayLog()
{
	GifReadLog& log = fContext.log;
	// Replay takes an entry without checking that there is one, so an empty log must not start
	// replaying.
	log.replaying = !log.reads.empty();
	log.replayed = 0;
	log.replayedBytes = 0;
}

void GifReader::Close()
{
	if (fGif != nullptr) {
		int error = 0;
		DGifCloseFile(fGif, &error);
		fGif = nullptr;
	}
}

void GifReader::_RethrowFromStream()
{
	if (fContext.thrown != nullptr) {
		// The handle is closed first since the throw leaves this method; the exchange empties the
		// slot so the same exception is not thrown twice.
		Close();
		std::rethrow_exception(std::exchange(fContext.thrown, nullptr));
	}
}
