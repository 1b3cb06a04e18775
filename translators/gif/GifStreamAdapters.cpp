#include "GifStreamAdapters.h"

#include "GifErrors.h"

int ReadFromStream(GifFileType* gif, GifByteType* buffer, int length)
{
	auto* context = static_cast<GifStreamContext*>(gif->UserData);
	if (length < 0)
		return -1;
	ssize_t result = context->stream->Read(buffer, size_t(length));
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
	return int(context->stream->Write(buffer, size_t(length)));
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
	fContext = GifStreamContext{stream, false};
	SetPendingGifError(0);
	int error = 0;
	fGif = DGifOpen(&fContext, ReadFromStream, &error);
	fError = fGif == nullptr ? AdjustReadError(error, fContext) : 0;
	return fGif != nullptr;
}

void GifReader::NoteFailure()
{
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
