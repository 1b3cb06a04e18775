// The composed frames are made from the decoded images one at a time: a
// first reading checks the whole file as the kmed route does (with the
// host's limits) and keeps each image's details; a second one composes each
// image onto the screen as its rows decode and writes the screen. The screen
// (and its saved copy, for disposal 3) and one row are all the pixels held,
// however many frames the file has. The bytes and statuses are those of the
// kmed route's stream composed afterwards: nothing is written when the file
// cannot be read, a failed Write keeps what came before it.
//
// A source that cannot be read twice is read once by the kmed route for its
// status and then refused with B_IO_ERROR, as before. A source that fails
// or changes between the two readings keeps the frames written before the
// failure (the kmed route does the same).
#include "GifToComposedFrames.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "AnimatedBitmapFormat.h"
#include "AnimationDetails.h"
#include "BitmapHeader.h"
#include "Checked.h"
#include "FrameLimit.h"
#include "GifImageReader.h"
#include "GifPalette.h"
#include "GifRowOrder.h"
#include "GifToAnimatedBitmap.h"
#include "PixelLimit.h"
#include "TranslationLimits.h"

namespace {

// What the first reading learns of the file.
struct Survey {
	uint32 width = 0;
	uint32 height = 0;
	uint8 background = 0;
	uint32 count = 0;
	// Some image's 4 x width x height does not fit in 32 bits: the kmed
	// route cannot write it.
	bool tooLarge = false;
	AnimationDetails details;
};

// Reads the whole file, checking it and the host's limits as the kmed route
// does, and keeps each image's delay, disposal, rectangle and transparent
// index, and the loop count.
status_t SurveyFile(BPositionIO* source, BMessage* settings, Survey* survey)
{
	GifImageReader reader;
	if (status_t status = reader.Open(source); status != B_OK)
		return status;
	survey->width = reader.ScreenWidth();
	survey->height = reader.ScreenHeight();
	survey->background = reader.BackgroundIndex();
	if (ExceedsPixelLimit(settings, survey->width, survey->height))
		return B_LIMIT_REACHED;
	try {
		for (;;) {
			GifImage image;
			bool found;
			// NextImage decodes (and checks) the rows of the image before.
			if (status_t status = reader.NextImage(&image, &found); status != B_OK)
				return status;
			if (!found)
				break;
			if (ExceedsPixelLimit(settings, image.width, image.height)
				|| ExceedsFrameLimit(settings, uint64(image.index) + 1))
				return B_LIMIT_REACHED;
			uint32 dataSize;
			if (!CheckedMul<uint32>(4, image.width, image.height, &dataSize))
				survey->tooLarge = true;
			const GifImageControl& control = image.control;
			survey->details.frames.push_back(FrameDetails{control.delay, control.disposal,
				image.left, image.top, image.width, image.height,
				control.transparentIndex == kNoTransparentIndex ? -1 : control.transparentIndex});
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	survey->count = reader.ImageCount();
	survey->details.loop = reader.LoopCount();
	return B_OK;
}

bool OverPixelLimit(BMessage* ioExtension, uint64 pixels)
{
	int64 limit = 0;
	if (ioExtension == nullptr || ioExtension->FindInt64(B_TRANSLATION_MAX_PIXELS, &limit) != B_OK
		|| limit <= 0)
		return false;
	return pixels > uint64(limit);
}

// The part of a w x h rectangle at (left, top) that lies on the screen.
struct Clip {
	uint32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen columns x0 ... x1 - 1
};

Clip ClipToScreen(int64 left, int64 top, uint32 width, uint32 height, uint32 screenWidth,
	uint32 screenHeight)
{
	Clip clip;
	clip.x0 = uint32(std::clamp<int64>(left, 0, screenWidth));
	clip.y0 = uint32(std::clamp<int64>(top, 0, screenHeight));
	clip.x1 = uint32(std::clamp<int64>(left + width, 0, screenWidth));
	clip.y1 = uint32(std::clamp<int64>(top + height, 0, screenHeight));
	return clip;
}

// The screen being composed, its saved copy and the row painted into.
struct Screen {
	uint32 width = 0;
	uint32 height = 0;
	uint32 rowBytes = 0;
	uint32 bytes = 0;
	std::unique_ptr<uint8[]> canvas;
	std::unique_ptr<uint8[]> saved;
	std::unique_ptr<uint8[]> row;  // 4 x width bytes
};

// Reads the image's rows and draws them on the screen within clip: its
// opaque pixels replace the screen's, its transparent ones (alpha 0 as the
// kmed route paints them) leave it. An image without a colour map paints
// nothing, and its rows are left to the next NextImage.
status_t DrawImage(GifImageReader& reader, const GifImage& image, const Clip& clip, Screen* screen)
{
	if (image.colorMap == nullptr)
		return B_OK;
	// An image's own map counts at most 256 entries; the global map as it
	// stands.
	int colorCount
		= image.hasOwnMap ? std::min(image.colorMap->ColorCount, 256) : image.colorMap->ColorCount;
	GifPalette palette(image.colorMap->Colors, colorCount, image.control.transparentIndex,
		image.index == 0);
	GifRowOrder order(image.height, image.interlaced);
	const size_t span = size_t(clip.x1 - clip.x0);
	for (uint32 k = 0; k < image.height; k++) {
		const uint8* indices;
		if (status_t status = reader.ReadRow(&indices); status != B_OK)
			return status;
		const uint64 y = uint64(image.top) + order.Next();
		if (y < clip.y0 || y >= clip.y1)
			continue;
		// The kmed route paints a frame into zeroed pixels, and a later
		// image's transparent index leaves them so.
		uint8* row = screen->row.get();
		memset(row, 0, span * 4);
		palette.PaintRow(indices + (clip.x0 - image.left), uint32(span), row);
		uint8* to = screen->canvas.get() + size_t(y) * screen->rowBytes + size_t(clip.x0) * 4;
		for (size_t x = 0; x < span; x++, row += 4, to += 4) {
			if (row[3] != 0)
				memcpy(to, row, 4);
		}
	}
	return B_OK;
}

status_t WriteAll(BPositionIO* destination, const void* bytes, size_t size)
{
	ssize_t written = destination->Write(bytes, size);
	return written < 0 ? status_t(written) : B_OK;
}

// The second reading: each image composed and the screen written after it.
status_t ComposeFrames(GifImageReader& reader, const Survey& survey, Screen* screen,
	BPositionIO* destination)
{
	const BitmapHeader screenHeader = MakeBitmapHeader(screen->width, screen->height);
	uint32 time = 0;
	for (uint32 i = 0;; i++) {
		GifImage image;
		bool found;
		if (status_t status = reader.NextImage(&image, &found); status != B_OK)
			return status;
		// The file is not as the first reading found it.
		if (found != (i < survey.count))
			return B_ILLEGAL_DATA;
		if (!found)
			return B_OK;
		const uint8 disposal = survey.details.frames[i].disposal;
		if (disposal == 3) {
			if (!screen->saved)
				screen->saved.reset(new (std::nothrow) uint8[screen->bytes]);
			if (!screen->saved)
				return B_NO_MEMORY;
			memcpy(screen->saved.get(), screen->canvas.get(), screen->bytes);
		}
		Clip clip = ClipToScreen(image.left, image.top, image.width, image.height, screen->width,
			screen->height);
		// An image wholly off the screen shows nothing (and is cleared nowhere).
		if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1)
			clip = Clip{};
		if (status_t status = DrawImage(reader, image, clip, screen); status != B_OK)
			return status;

		time += image.control.delay;
		uint8 chunk[kKmedFrameChunkSize];
		EncodeKmedFrameChunk(MakeKmedFrameChunk(time), chunk);
		if (status_t status = WriteAll(destination, chunk, sizeof(chunk)); status != B_OK)
			return status;
		if (status_t status = WriteBitmapHeader(destination, screenHeader); status != B_OK)
			return status;
		if (status_t status = WriteAll(destination, screen->canvas.get(), screen->bytes);
			status != B_OK)
			return status;

		if (disposal == 2) {
			for (uint32 y = clip.y0; y < clip.y1; y++) {
				memset(screen->canvas.get() + size_t(y) * screen->rowBytes + size_t(clip.x0) * 4, 0,
					size_t(clip.x1 - clip.x0) * 4);
			}
		} else if (disposal == 3) {
			memcpy(screen->canvas.get(), screen->saved.get(), screen->bytes);
		}
	}
}

// Takes every write and keeps nothing.
class DiscardingIO : public BPositionIO {
public:
	ssize_t ReadAt(off_t, void*, size_t) override { return 0; }
	ssize_t WriteAt(off_t, const void*, size_t size) override { return ssize_t(size); }
	off_t Seek(off_t position, uint32 seekMode) override
	{
		if (seekMode != SEEK_SET || position < 0)
			return B_BAD_VALUE;
		return fPosition = position;
	}
	off_t Position() const override { return fPosition; }

private:
	off_t fPosition = 0;
};

}  // namespace

status_t GifToComposedFrames(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* ioExtension)
{
	const off_t start = inSource->Position();
	if (start < 0 || inSource->Seek(start, SEEK_SET) != start) {
		// The kmed route reads such a source once, holding its frames, for
		// the status of a bad file; the frames cannot be composed from a
		// second reading.
		DiscardingIO nowhere;
		if (status_t status = GifToAnimatedBitmapWithLimits(inSource, &nowhere, ioExtension);
			status != B_OK)
			return status;
		return B_IO_ERROR;
	}

	Survey survey;
	if (status_t status = SurveyFile(inSource, ioExtension, &survey); status != B_OK)
		return status;
	if (inSource->Seek(start, SEEK_SET) != start)
		return B_IO_ERROR;
	GifImageReader reader;
	if (status_t status = reader.Open(inSource); status != B_OK)
		return status;
	if (survey.tooLarge)
		return B_NO_MEMORY;

	Screen screen;
	screen.width = survey.width;
	screen.height = survey.height;
	screen.rowBytes = 4 * survey.width;
	const bool overLimit = OverPixelLimit(ioExtension, uint64(screen.width) * screen.height);
	if (overLimit || !CheckedMul<uint32>(screen.rowBytes, screen.height, &screen.bytes)) {
		if (ioExtension != nullptr)
			ioExtension->AddString(B_TRANSLATION_LIMIT_EXCEEDED, B_TRANSLATION_MAX_PIXELS);
		// B_LIMIT_REACHED only for a limit the host set; a screen beyond
		// 32 bits of bytes is beyond what this add-on can hold.
		return overLimit ? B_LIMIT_REACHED : B_NO_MEMORY;
	}
	screen.canvas.reset(new (std::nothrow) uint8[screen.bytes]());
	screen.row.reset(new (std::nothrow) uint8[screen.rowBytes]);
	if (!screen.canvas || !screen.row)
		return B_NO_MEMORY;

	uint8 header[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(survey.width, survey.height, survey.background, survey.count),
		header);
	if (status_t status = WriteAll(outDestination, header, sizeof(header)); status != B_OK)
		return status;
	if (status_t status = ComposeFrames(reader, survey, &screen, outDestination); status != B_OK)
		return status;
	try {
		AddAnimationDetails(ioExtension, survey.details);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
