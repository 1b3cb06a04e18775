// Every image of the file becomes one frame of the animated bitmap stream
// 'kmed': its own rectangle, its position and the running time. The header
// names the frame count, so the whole file is read (and checked) before the
// first byte is written. Where the stream can be read again (it seeks back
// to where the file began), that first reading keeps nothing of the frames
// (it checks the rows without spelling them) and a second one writes each
// frame as it decodes, so one frame's pixels are held at a time; otherwise
// each frame's colour indices are kept, one byte per pixel, as they decode.
// When the host throws the destination away on a failure
// (B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE) and the destination can seek, the
// file is read once: the header goes first with a count of 0, each frame as
// it decodes, and the header again with the count at the end. The bytes
// written are the same, and so is the status: a failure of the file or a
// limit anywhere in it wins over a failed write or B_NO_MEMORY before it,
// as when the whole file is read first.
//
// The stream's layout is the platform's (AnimatedBitmapFormat.h).
//
// Status of each outcome:
//   the file bad, cut short or refused   as for the bitmap decoder, nothing
//                                        written
//   the screen or a frame over the host's pixel limit, more frames than its
//   frame limit                          B_LIMIT_REACHED, nothing written
//   the frames cannot be held            B_NO_MEMORY, nothing written
//   a Write fails                        that status, what came before stays
//   a frame beyond 32 bits of pixel      B_NO_MEMORY after its chunk and
//   data, or its buffer not to be had    bitmap header
//   a frame without any colour map       its pixels written all 0
//   a file without images                B_OK, the header alone, count 0
//   the stream changed between the two readings (frames missing or more)
//                                        B_ILLEGAL_DATA, what came before stays
#include "GifToAnimatedBitmap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "AnimatedBitmapFormat.h"
#include "BitmapHeader.h"
#include "Checked.h"
#include "FrameLimit.h"
#include "GifFormats.h"
#include "GifImageReader.h"
#include "GifPixelBuffer.h"
#include "GifRowOrder.h"
#include "GraphicsDefs.h"
#include "PixelLimit.h"
#include "TranslatorExtensions.h"

namespace {

// What the writer needs of a frame besides its rows.
struct FrameInfo {
	uint32 left = 0;
	uint32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	bool interlaced = false;
	GifImageControl control;
	// The colours painted with; null when the frame has no colour map.
	const GifColorType* colors = nullptr;
	int colorCount = 0;
	bool hasMap = false;
};

// A frame held whole, for a stream that cannot be read twice.
struct StoredFrame {
	FrameInfo info;
	std::vector<GifColorType> ownColors;
	// 4 x width x height does not fit in 32 bits: the rows were decoded and
	// dropped, the frame cannot be written.
	bool tooLarge = false;
	std::vector<uint8> raster;  // the colour indices, rows in stored order
};

// Whether 4 x width x height of image does not fit in 32 bits.
bool TooLarge(const GifImage& image)
{
	uint32 dataSize;
	return !CheckedMul<uint32>(4, image.width, image.height, &dataSize);
}

FrameInfo InfoOf(const GifImage& image)
{
	FrameInfo info;
	info.left = image.left;
	info.top = image.top;
	info.width = image.width;
	info.height = image.height;
	info.interlaced = image.interlaced;
	info.control = image.control;
	info.hasMap = image.colorMap != nullptr;
	if (info.hasMap) {
		info.colors = image.colorMap->Colors;
		// An image's own map counts at most 256 entries; the global map as
		// it stands.
		info.colorCount = image.hasOwnMap ? std::min(image.colorMap->ColorCount, 256)
										  : image.colorMap->ColorCount;
	}
	return info;
}

status_t WriteAll(BPositionIO* destination, const void* bytes, size_t size)
{
	ssize_t written = destination->Write(bytes, size);
	return written < 0 ? status_t(written) : B_OK;
}

status_t WriteKmedHeader(BPositionIO* destination, uint32 width, uint32 height, uint8 background,
	uint32 frameCount)
{
	uint8 bytes[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(width, height, background, frameCount), bytes);
	return WriteAll(destination, bytes, sizeof(bytes));
}

status_t WriteFrameChunk(BPositionIO* destination, uint32 time)
{
	uint8 bytes[kKmedFrameChunkSize];
	EncodeKmedFrameChunk(MakeKmedFrameChunk(time), bytes);
	return WriteAll(destination, bytes, sizeof(bytes));
}

// The limits of the host for one more frame.
bool ExceedsLimits(BMessage* settings, const GifImage& image)
{
	return ExceedsPixelLimit(settings, image.width, image.height)
		|| ExceedsFrameLimit(settings, uint64(image.index) + 1);
}

// Reads the whole file, keeping nothing but the count of its frames.
status_t CountFrames(GifImageReader& reader, BMessage* settings, uint32* count)
{
	for (;;) {
		GifImage image;
		bool found;
		// NextImage decodes (and checks) the rows of the image before.
		if (status_t status = reader.NextImage(&image, &found); status != B_OK)
			return status;
		if (!found) {
			*count = reader.ImageCount();
			return B_OK;
		}
		if (ExceedsLimits(settings, image))
			return B_LIMIT_REACHED;
	}
}

// Reads the whole file, keeping every frame.
status_t GatherFrames(GifImageReader& reader, BMessage* settings, std::vector<StoredFrame>* frames)
{
	for (;;) {
		GifImage image;
		bool found;
		if (status_t status = reader.NextImage(&image, &found); status != B_OK)
			return status;
		if (!found)
			return B_OK;
		if (ExceedsLimits(settings, image))
			return B_LIMIT_REACHED;

		frames->emplace_back();
		StoredFrame& frame = frames->back();
		frame.info = InfoOf(image);
		if (image.hasOwnMap) {
			frame.ownColors.assign(image.colorMap->Colors,
				image.colorMap->Colors + frame.info.colorCount);
			frame.info.colors = frame.ownColors.data();
		}
		frame.tooLarge = TooLarge(image);

		// The raster grows with the rows really decoded: a descriptor's
		// claim alone never sizes it.
		for (uint32 k = 0; k < image.height; k++) {
			const uint8* row;
			if (status_t status = reader.ReadRow(&row); status != B_OK)
				return status;
			if (!frame.tooLarge)
				frame.raster.insert(frame.raster.end(), row, row + image.width);
		}
	}
}

// Writes the frame's chunk, bitmap header and pixels; nextRow(&row) gives
// its rows in stored order (B_OK or a status that ends the frame).
template<typename NextRow>
status_t WriteFrame(BPositionIO* destination, const FrameInfo& frame, bool tooLarge, uint32 index,
	uint32* time, NextRow&& nextRow)
{
	*time += frame.control.delay;
	if (status_t status = WriteFrameChunk(destination, *time); status != B_OK)
		return status;

	uint32 dataSize = 0;
	bool fits = CheckedMul<uint32>(4, frame.width, frame.height, &dataSize);
	BitmapHeader header = MakeBitmapHeader(frame.width, fits ? frame.height : 0, int32(frame.left),
		int32(frame.top));
	if (!fits) {
		// The header still tells the frame's rectangle; its data size cannot
		// be told in 32 bits and says so by its largest value.
		header.bottom = float(int64(frame.top) + int64(frame.height) - 1);
		header.dataSize = UINT32_MAX;
	}
	if (status_t status = WriteBitmapHeader(destination, header); status != B_OK)
		return status;
	if (!fits || tooLarge)
		return B_NO_MEMORY;

	GifPixelBuffer pixels;
	if (!pixels.Obtain(dataSize))
		return B_NO_MEMORY;

	if (frame.hasMap) {
		GifPalette palette(frame.colors, frame.colorCount, frame.control.transparentIndex,
			index == 0);
		GifRowOrder order(frame.height, frame.interlaced);
		size_t rowBytes = 4 * size_t(frame.width);
		for (uint32 k = 0; k < frame.height; k++) {
			const uint8* row;
			if (status_t status = nextRow(&row); status != B_OK)
				return status;
			size_t start = order.Next() * rowBytes;
			pixels.Reach(start + rowBytes);
			palette.PaintRow(row, frame.width, pixels.Bits() + start);
		}
	}
	return WriteAll(destination, pixels.Bits(), dataSize);
}

// The frames decoded a second time, each written as it decodes.
status_t WriteFramesAsRead(GifImageReader& reader, BPositionIO* destination, uint32 count)
{
	uint32 time = 0;
	for (uint32 i = 0;; i++) {
		GifImage image;
		bool found;
		if (status_t status = reader.NextImage(&image, &found); status != B_OK)
			return status;
		if (found != (i < count))
			return B_ILLEGAL_DATA;
		if (!found)
			return B_OK;
		status_t status = WriteFrame(destination, InfoOf(image), TooLarge(image), i, &time,
			[&](const uint8** row) { return reader.ReadRow(row); });
		if (status != B_OK)
			return status;
	}
}

// The whole file in one reading, each frame written as it decodes (see the
// top of the file). headerAt is where the destination stood.
status_t WriteInOneReading(GifImageReader& reader, BPositionIO* destination, BMessage* settings,
	off_t headerAt)
{
	const uint32 width = reader.ScreenWidth();
	const uint32 height = reader.ScreenHeight();
	const uint8 background = reader.BackgroundIndex();
	// The first failure of a write or of memory; the file is still read to
	// its end, whose own failure comes first.
	status_t written = WriteKmedHeader(destination, width, height, background, 0);
	uint32 time = 0;
	for (uint32 i = 0;; i++) {
		GifImage image;
		bool found;
		// NextImage checks the rows of the image before that were not read.
		if (status_t status = reader.NextImage(&image, &found); status != B_OK)
			return status;
		if (!found)
			break;
		if (ExceedsLimits(settings, image))
			return B_LIMIT_REACHED;
		if (written != B_OK)
			continue;
		status_t read = B_OK;
		written = WriteFrame(destination, InfoOf(image), TooLarge(image), i, &time,
			[&](const uint8** row) { return read = reader.ReadRow(row); });
		if (read != B_OK)
			return read;
	}
	if (written != B_OK)
		return written;
	off_t end = destination->Position();
	if (end < 0)
		return status_t(end);
	if (destination->Seek(headerAt, SEEK_SET) != headerAt)
		return B_IO_ERROR;
	if (status_t status
		= WriteKmedHeader(destination, width, height, background, reader.ImageCount());
		status != B_OK)
		return status;
	return destination->Seek(end, SEEK_SET) == end ? B_OK : B_IO_ERROR;
}

status_t WriteStoredFrames(const std::vector<StoredFrame>& frames, BPositionIO* destination)
{
	uint32 time = 0;
	for (uint32 i = 0; i < frames.size(); i++) {
		const StoredFrame& frame = frames[i];
		uint32 k = 0;
		status_t status
			= WriteFrame(destination, frame.info, frame.tooLarge, i, &time, [&](const uint8** row) {
				  *row = frame.raster.data() + size_t(k++) * frame.info.width;
				  return B_OK;
			  });
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

}  // namespace

status_t GifToAnimatedBitmapWithLimits(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* settings)
{
	// The stream can be read twice when it seeks back to where it stands.
	off_t start = inSource->Position();
	bool rereadable = start >= 0 && inSource->Seek(start, SEEK_SET) == start;

	GifImageReader reader;
	if (status_t status = reader.Open(inSource); status != B_OK)
		return status;
	const uint32 width = reader.ScreenWidth();
	const uint32 height = reader.ScreenHeight();
	const uint8 background = reader.BackgroundIndex();
	if (ExceedsPixelLimit(settings, width, height))
		return B_LIMIT_REACHED;

	bool discarded = false;
	if (settings != nullptr
		&& settings->FindBool(B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE, &discarded) != B_OK)
		discarded = false;
	off_t headerAt = discarded ? outDestination->Position() : -1;
	if (headerAt >= 0 && outDestination->Seek(headerAt, SEEK_SET) == headerAt)
		return WriteInOneReading(reader, outDestination, settings, headerAt);

	if (rereadable) {
		uint32 count = 0;
		if (status_t status = CountFrames(reader, settings, &count); status != B_OK)
			return status;
		if (inSource->Seek(start, SEEK_SET) != start)
			return B_IO_ERROR;
		GifImageReader again;
		if (status_t status = again.Open(inSource); status != B_OK)
			return status;
		if (status_t status = WriteKmedHeader(outDestination, width, height, background, count);
			status != B_OK)
			return status;
		return WriteFramesAsRead(again, outDestination, count);
	}

	std::vector<StoredFrame> frames;
	try {
		if (status_t status = GatherFrames(reader, settings, &frames); status != B_OK)
			return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (status_t status
		= WriteKmedHeader(outDestination, width, height, background, uint32(frames.size()));
		status != B_OK)
		return status;
	return WriteStoredFrames(frames, outDestination);
}

status_t GifToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination)
{
	return GifToAnimatedBitmapWithLimits(inSource, outDestination, nullptr);
}
