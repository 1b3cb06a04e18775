/*
 * Writes GIF data through a giflib handle, coding image rows with the lossy coder, the add-on's
 * own LZW encoder or giflib's. Whichever is used, the bytes leave through WriteNoted, which keeps
 * the failure state in fContext that PutLine and Close consult. An image needs Open, its
 * descriptor, StartImageData, then its rows through PutLine.
 */
#include "GifWriter.h"

#include <atomic>

#include "GifErrors.h"

namespace {

// Read once per image, in StartImageData, so a change halfway through an image does not switch its
// encoder.
std::atomic<bool> gUseOwnEncoder{true};

}  // namespace

void UseOwnLzwEncoderForTesting(bool use)
{
	gUseOwnEncoder = use;
}

int GifWriter::WriteNoted(GifFileType* gif, const GifByteType* buffer, int length)
{
	// UserData was stored as a GifStreamContext pointer, so the void pointer goes back to that
	// type before the downcast.
	auto* context = static_cast<Context*>(static_cast<GifStreamContext*>(gif->UserData));
	if (context->holding)
		return -1;
	int written = WriteToStream(gif, buffer, length);
	if (written != length) {
		context->writeFailed = true;
		context->holding = true;
	}
	return written;
}

void GifWriter::Record(int code)
{
	if (fError == 0)
		fError = code;
}

bool GifWriter::Open(BPositionIO* stream)
{
	// The old handle still points at fContext, so it must be closed before the context is reset.
	Close();
	fContext = Context{};
	fContext.stream = stream;
	fError = 0;
	SetPendingGifError(0);
	int error = 0;
	fGif = EGifOpen(static_cast<GifStreamContext*>(&fContext), WriteNoted, &error);
	if (fGif == nullptr) {
		Record(error != 0 ? error : E_GIF_ERR_NOT_ENOUGH_MEM);
		return false;
	}
	return true;
}

void GifWriter::NoteFailure()
{
	int code = fGif != nullptr ? fGif->Error : 0;
	Record(code == 0 && fContext.writeFailed ? E_GIF_ERR_WRITE_FAILED : code);
}

bool GifWriter::Close()
{
	if (fGif == nullptr)
		return true;
	// Lifting the hold lets the trailer out after an earlier failure; clearing writeFailed makes
	// the test below speak for the close alone.
	fContext.holding = false;
	fContext.writeFailed = false;
	int error = 0;
	int result = EGifCloseFile(fGif, &error);
	fGif = nullptr;
	if (result == GIF_OK && !fContext.writeFailed)
		return true;
	Record(result != GIF_OK ? error : E_GIF_ERR_WRITE_FAILED);
	return false;
}

int GifWriter::WriteCoded(void* writer, const uint8* buffer, int length)
{
	return WriteNoted(static_cast<GifWriter*>(writer)->fGif, buffer, length);
}

void GifWriter::StartImageData(int transparentIndex, GifLzwEncoder::ClearPolicy policy)
{
	// EGifPutImageDesc succeeds only with a table, the image's or the
	// screen's, and writes the code size of the one the image uses.
	fOwnEncoder = gUseOwnEncoder.load(std::memory_order_relaxed);
	const ColorMapObject* map
		= fGif->Image.ColorMap != nullptr ? fGif->Image.ColorMap : fGif->SColorMap;
	// Widened before multiplying: 65535 x 65535 is 4294836225, beyond a 32-bit int.
	const uint64 pixels = uint64(fGif->Image.Width) * uint64(fGif->Image.Height);
	fLossyImage = fLossyLevel > 0;
	if (fLossyImage) {
		fLossy.Start(map->BitsPerPixel, pixels, map->Colors, map->ColorCount, transparentIndex,
			fLossyLevel, WriteCoded, this);
		return;
	}
	fEncoder.Start(map->BitsPerPixel, pixels, WriteCoded, this, policy);
}

bool GifWriter::PutLine(uint8* row, uint32 width)
{
	if (fLossyImage) {
		if (int code = fLossy.PutPixels(row, width); code != 0) {
			fGif->Error = code;
			return false;
		}
		// A coder may report no error although the stream refused bytes, so the noted write
		// failure is checked too.
		return !Failed();
	}
	if (!fOwnEncoder)
		return EGifPutLine(fGif, row, int(width)) == GIF_OK && !Failed();
	if (int code = fEncoder.PutPixels(row, width); code != 0) {
		fGif->Error = code;
		return false;
	}
	return !Failed();
}
