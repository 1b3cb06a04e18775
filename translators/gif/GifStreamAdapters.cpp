/*
 * Lets giflib read and write through platform streams without a stream's exception crossing
 * giflib's own frames. The callbacks find their context through the handle's UserData and park the
 * exception there; GifReader throws it again after giflib has returned. Other failures end as a
 * giflib code, adjusted when the data ran out.
 */
#include "GifStreamAdapters.h"

#include <utility>

#include "GifErrors.h"

int ReadFromStream(GifFileType* gif, GifByteType* buffer, int length)
{
	auto* context = static_cast<GifStreamContext*>(gif->UserData);
	if (length < 0)
		return -1;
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
	fContext = GifStreamContext{stream, false, nullptr};
	SetPendingGifError(0);
	int error = 0;
	// The handle keeps the address of fContext, so the reader must stay in place while it is open.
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
		// Closing first leaves no open handle behind the exception; the exchange empties the
		// stored one, so a later call does not throw it again.
		Close();
		std::rethrow_exception(std::exchange(fContext.thrown, nullptr));
	}
}
