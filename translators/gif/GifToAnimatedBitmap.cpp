// Every image of the file becomes one frame of the animated bitmap stream
// 'kmed': its own rectangle, its position and the running time. The header
// names the frame count, so the whole file is read (and checked) before the
// first byte is written; each frame's colour indices are kept meanwhile, one
// byte per pixel, as they decode.
//
// The stream's layout is the platform's (AnimatedBitmapFormat.h).
//
// Status of each outcome:
//   the file bad, cut short or refused   as for the bitmap decoder, nothing
//                                        written
//   the frames cannot be held            B_NO_MEMORY, nothing written
//   a Write fails                        that status, what came before stays
//   a frame beyond 32 bits of pixel      B_NO_MEMORY after its chunk and
//   data, or its buffer not to be had    bitmap header
//   a frame without any colour map       its pixels written all 0
//   a file without images                B_OK, the header alone, count 0
#include "GifToAnimatedBitmap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "AnimatedBitmapFormat.h"
#include "BitmapHeader.h"
#include "Checked.h"
#include "GifFormats.h"
#include "GifImageReader.h"
#include "GifPixelBuffer.h"
#include "GifRowOrder.h"
#include "GraphicsDefs.h"

namespace {

struct StoredFrame {
	uint32 left = 0;
	uint32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	bool interlaced = false;
	GifImageControl control;
	bool hasMap = false;
	bool ownMap = false;
	std::vector<GifColorType> ownColors;
	// 4 x width x height does not fit in 32 bits: the rows were decoded and
	// dropped, the frame cannot be written.
	bool tooLarge = false;
	std::vector<uint8> raster;   // the colour indices, rows in stored order
};

status_t WriteAll(BPositionIO* destination, const void* bytes, size_t size)
{
	ssize_t written = destination->Write(bytes, size);
	return written < 0 ? status_t(written) : B_OK;
}

status_t WriteKmedHeader(BPositionIO* destination, uint32 width, uint32 height,
	uint8 background, uint32 frameCount)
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

// Reads the whole file, keeping every frame.
status_t GatherFrames(GifImageReader& reader, std::vector<StoredFrame>* frames)
{
	for (;;) {
		GifImage image;
		bool found;
		if (status_t status = reader.NextImage(&image, &found); status != B_OK)
			return status;
		if (!found)
			return B_OK;

		frames->emplace_back();
		StoredFrame& frame = frames->back();
		frame.left = image.left;
		frame.top = image.top;
		frame.width = image.width;
		frame.height = image.height;
		frame.interlaced = image.interlaced;
		frame.control = image.control;
		frame.hasMap = image.colorMap != nullptr;
		frame.ownMap = image.hasOwnMap;
		if (image.hasOwnMap && image.colorMap->ColorCount > 0) {
			frame.ownColors.assign(image.colorMap->Colors,
				image.colorMap->Colors + std::min(image.colorMap->ColorCount, 256));
		}
		uint32 dataSize;
		frame.tooLarge = !CheckedMul<uint32>(4, image.width, image.height, &dataSize);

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

status_t WriteFrame(BPositionIO* destination, const StoredFrame& frame, uint32 index,
	const ColorMapObject* globalMap, uint32* time)
{
	*time += frame.control.delay;
	if (status_t status = WriteFrameChunk(destination, *time); status != B_OK)
		return status;

	uint32 dataSize = 0;
	bool fits = CheckedMul<uint32>(4, frame.width, frame.height, &dataSize);
	BitmapHeader header = MakeBitmapHeader(frame.width, fits ? frame.height : 0,
		int32(frame.left), int32(frame.top));
	if (!fits) {
		// The header still tells the frame's rectangle; its data size cannot
		// be told in 32 bits and says so by its largest value.
		header.bottom = float(int64(frame.top) + int64(frame.height) - 1);
		header.dataSize = UINT32_MAX;
	}
	if (status_t status = WriteBitmapHeader(destination, header); status != B_OK)
		return status;
	if (!fits || frame.tooLarge)
		return B_NO_MEMORY;

	GifPixelBuffer pixels;
	if (!pixels.Obtain(dataSize))
		return B_NO_MEMORY;

	if (frame.hasMap) {
		const GifColorType* colors = frame.ownMap ? frame.ownColors.data() : globalMap->Colors;
		int count = frame.ownMap ? int(frame.ownColors.size()) : globalMap->ColorCount;
		GifPalette palette(colors, count, frame.control.transparentIndex, index == 0);
		GifRowOrder order(frame.height, frame.interlaced);
		size_t rowBytes = 4 * size_t(frame.width);
		for (uint32 k = 0; k < frame.height; k++) {
			palette.PaintRow(frame.raster.data() + k * size_t(frame.width), frame.width,
				pixels.Bits() + order.Next() * rowBytes);
		}
	}
	return WriteAll(destination, pixels.Bits(), dataSize);
}

}  // namespace

status_t GifToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination)
{
	GifImageReader reader;
	if (status_t status = reader.Open(inSource); status != B_OK)
		return status;

	std::vector<StoredFrame> frames;
	try {
		if (status_t status = GatherFrames(reader, &frames); status != B_OK)
			return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}

	if (status_t status = WriteKmedHeader(outDestination, reader.ScreenWidth(),
			reader.ScreenHeight(), reader.BackgroundIndex(), uint32(frames.size()));
		status != B_OK)
		return status;

	uint32 time = 0;
	for (uint32 i = 0; i < frames.size(); i++) {
		if (status_t status = WriteFrame(outDestination, frames[i], i, reader.GlobalMap(), &time);
			status != B_OK)
			return status;
	}
	return B_OK;
}
