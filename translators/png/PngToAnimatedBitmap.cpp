/*
 * Converts a PNG into a 'kmed' stream of full-canvas pictures. The file is read and parsed first,
 * then the stream header goes out with the frame count, and each frame is decoded, drawn on one
 * shared canvas and written before the next is touched. The canvas carries its content from frame
 * to frame, so frames must be handled in file order.
 */
#include "PngToAnimatedBitmap.h"

#include "AnimatedBitmapFormat.h"
#include "ApngCanvas.h"
#include "ApngFile.h"
#include "ApngFrameDecoder.h"
#include "BitmapHeader.h"
#include "TranslatorExtensions.h"

namespace {

// A short write counts as failure too: the stream's parts follow each other without gaps, so a
// missing byte would shift all later ones.
status_t WriteAll(BPositionIO* destination, const void* bytes, size_t size)
{
	ssize_t written = destination->Write(bytes, size);
	if (written < 0)
		return status_t(written);
	return size_t(written) == size ? B_OK : B_ERROR;
}

void AddFrameDetails(BMessage* ioExtension, const ApngFile& file)
{
	const char* const names[] = {B_TRANSLATOR_EXT_FRAME_DELAY, B_TRANSLATOR_EXT_FRAME_DISPOSAL,
		B_TRANSLATOR_EXT_FRAME_LEFT, B_TRANSLATOR_EXT_FRAME_TOP, B_TRANSLATOR_EXT_FRAME_WIDTH,
		B_TRANSLATOR_EXT_FRAME_HEIGHT, B_TRANSLATOR_EXT_FRAME_TRANSPARENT, B_TRANSLATOR_EXT_LOOP};
	// Adding to a BMessage appends to a name's values, so leftovers from an earlier call would
	// push the new ones off their frame's index.
	for (const char* name : names)
		ioExtension->RemoveName(name);
	// APNG counts plays, the details count plays after the first.
	int32 loop = file.plays == 0  ? 0
		: file.plays == 1         ? -1
		: file.plays > 0x7FFFFFFF ? 0x7FFFFFFF
								  : int32(file.plays - 1);
	// With 5 plays the value is 4, with 0 it is 0, and a still PNG gets -1 whatever its plays
	// field holds.
	ioExtension->AddInt32(B_TRANSLATOR_EXT_LOOP, file.animated ? loop : -1);
	// Value i under each frame name belongs to frame i, so every pass must add one value to each.
	for (const ApngFrame& frame : file.frames) {
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_DELAY,
			int32(ApngDelayHundredths(frame.control)));
		// As a GIF's disposal: 1 leave, 2 clear, 3 bring back.
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_DISPOSAL, frame.control.dispose + 1);
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_LEFT, int32(frame.control.left));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_TOP, int32(frame.control.top));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_WIDTH, int32(frame.control.width));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_HEIGHT, int32(frame.control.height));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_TRANSPARENT, -1);
	}
}

}  // namespace

status_t PngToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* ioExtension)
{
	ApngFile file;
	if (status_t status = ReadApngFile(inSource, ioExtension, &file); status != B_OK)
		return status;
	// The image for viewers that do not animate is no entry of the frames:
	// ReadApngFile keeps no data of it.
	const size_t frameCount = file.frames.size();
	const uint32 width = file.header.width;
	const uint32 height = file.header.height;
	// The canvas is made once the first frame decoded whole: a file that
	// claims a large canvas but holds no image fails before it exists.
	ApngCanvas canvas;

	uint8 header[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(width, height, 0, uint32(frameCount)), header);
	if (status_t status = WriteAll(outDestination, header, sizeof(header)); status != B_OK)
		return status;
	// The details are added before any frame is decoded, so they remain in the message even when a
	// later frame fails.
	bool composed = false;
	if (ioExtension != nullptr
		&& ioExtension->FindBool(B_TRANSLATOR_EXT_COMPOSED, &composed) == B_OK && composed)
		AddFrameDetails(ioExtension, file);

	uint64 time = 0;
	ApngFramePixels pixels;
	for (size_t i = 0; i < frameCount; i++) {
		const ApngFrame& frame = file.frames[i];
		if (status_t status = DecodeApngFrame(file, frame, &pixels); status != B_OK)
			return status;
		if (!canvas.IsReady()) {
			if (status_t status = canvas.Init(width, height); status != B_OK)
				return status;
		}
		// Disposal waits until here because the previous frame's picture had to be written with
		// that frame still visible.
		if (i > 0)
			canvas.Dispose();
		if (status_t status = canvas.Apply(frame.control, pixels.data, i == 0); status != B_OK)
			return status;
		// The sum includes this frame's own delay: delays of 10 and 5 give times 10 and 15. It is
		// kept in 64 bits and capped when stored, so it can't wrap.
		time += ApngDelayHundredths(frame.control);
		uint8 chunk[kKmedFrameChunkSize];
		EncodeKmedFrameChunk(MakeKmedFrameChunk(time > 0xFFFFFFFF ? 0xFFFFFFFF : uint32(time)),
			chunk);
		uint8 bitmap[kBitmapHeaderSize];
		EncodeBitmapHeader(MakeBitmapHeader(width, height), bitmap);
		if (status_t status = WriteAll(outDestination, chunk, sizeof(chunk)); status != B_OK)
			return status;
		if (status_t status = WriteAll(outDestination, bitmap, sizeof(bitmap)); status != B_OK)
			return status;
		if (status_t status
			= WriteAll(outDestination, canvas.Picture().data(), canvas.Picture().size());
			status != B_OK)
			return status;
	}
	return B_OK;
}
