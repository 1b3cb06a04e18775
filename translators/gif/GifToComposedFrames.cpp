#include "GifToComposedFrames.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "AnimatedBitmapFormat.h"
#include "AnimationDetails.h"
#include "BitmapHeader.h"
#include "Checked.h"
#include "GifImageReader.h"
#include "GifToAnimatedBitmap.h"
#include "TranslationLimits.h"

namespace {

constexpr size_t kKmedHeaderBytes = kKmedHeaderSize;
constexpr size_t kChunkBytes = kKmedFrameChunkSize;

// A frame of the stream GifToAnimatedBitmap wrote.
struct RawFrame {
	const uint8* chunk = nullptr;  // the 12 bytes of its 'kfrm' chunk
	int64 left = 0;
	int64 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	const uint8* pixels = nullptr;  // rows of 4 x width bytes
};

// Steps through the frames of a stream known to be whole (it was written a
// moment ago); false at the end or where a frame is not as expected.
class RawFrames {
public:
	RawFrames(const uint8* data, size_t size) :
		fData(data),
		fSize(size),
		fAt(kKmedHeaderBytes)
	{
	}

	bool Next(RawFrame* frame)
	{
		if (fSize - fAt < kChunkBytes + kBitmapHeaderSize)
			return false;
		frame->chunk = fData + fAt;
		BitmapHeader header = DecodeBitmapHeader(fData + fAt + kChunkBytes);
		fAt += kChunkBytes + kBitmapHeaderSize;
		if (fSize - fAt < header.dataSize)
			return false;
		frame->left = int64(header.left);
		frame->top = int64(header.top);
		frame->width = header.rowBytes / 4;
		frame->height = frame->width == 0 ? 0 : header.dataSize / header.rowBytes;
		frame->pixels = fData + fAt;
		fAt += header.dataSize;
		return true;
	}

private:
	const uint8* fData;
	size_t fSize;
	size_t fAt;
};

// Each image's delay, disposal, rectangle and transparent index, and the
// loop count, read with the sequential reader (rows skipped).
status_t ReadAnimationDetails(BPositionIO* source, AnimationDetails* details)
{
	GifImageReader reader;
	if (status_t status = reader.Open(source); status != B_OK)
		return status;
	try {
		for (;;) {
			GifImage image;
			bool found;
			if (status_t status = reader.NextImage(&image, &found); status != B_OK)
				return status;
			if (!found)
				break;
			const GifImageControl& control = image.control;
			details->frames.push_back(FrameDetails{control.delay, control.disposal, image.left,
				image.top, image.width, image.height,
				control.transparentIndex == kNoTransparentIndex ? -1 : control.transparentIndex});
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	details->loop = reader.LoopCount();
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

}  // namespace

status_t GifToComposedFrames(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* ioExtension)
{
	// The images' frames as the specified stream gives them, then their
	// details from a second reading of the file.
	const off_t start = inSource->Position();
	BMallocIO raw;
	if (status_t status = GifToAnimatedBitmapWithLimits(inSource, &raw, ioExtension);
		status != B_OK)
		return status;
	if (inSource->Seek(start, SEEK_SET) != start)
		return B_IO_ERROR;
	AnimationDetails details;
	if (status_t status = ReadAnimationDetails(inSource, &details); status != B_OK)
		return status;
	const uint8* data = static_cast<const uint8*>(raw.Buffer());
	const size_t size = raw.BufferLength();
	if (size < kKmedHeaderBytes)
		return B_ERROR;
	const KmedHeader kmed = DecodeKmedHeader(data);
	const uint32 screenRowBytes = kmed.rowBytes;
	const uint32 screenWidth = screenRowBytes / 4;
	const uint32 screenHeight = uint32(kmed.bottom + 1);

	uint32 canvasBytes;
	if (!CheckedMul<uint32>(screenRowBytes, screenHeight, &canvasBytes)
		|| OverPixelLimit(ioExtension, uint64(screenWidth) * screenHeight)) {
		if (ioExtension != nullptr)
			ioExtension->AddString(B_TRANSLATION_LIMIT_EXCEEDED, B_TRANSLATION_MAX_PIXELS);
		return B_NO_MEMORY;
	}
	std::unique_ptr<uint8[]> canvas(new (std::nothrow) uint8[canvasBytes]());
	std::unique_ptr<uint8[]> saved;
	if (!canvas)
		return B_NO_MEMORY;

	ssize_t written = outDestination->Write(data, kKmedHeaderBytes);
	if (written < 0)
		return status_t(written);
	const BitmapHeader screenHeader = MakeBitmapHeader(screenWidth, screenHeight);

	RawFrames frames(data, size);
	RawFrame frame;
	for (size_t i = 0; i < details.frames.size() && frames.Next(&frame); i++) {
		const uint8 disposal = details.frames[i].disposal;
		if (disposal == 3) {
			if (!saved)
				saved.reset(new (std::nothrow) uint8[canvasBytes]);
			if (!saved)
				return B_NO_MEMORY;
			memcpy(saved.get(), canvas.get(), canvasBytes);
		}
		// Opaque pixels replace the screen's; transparent ones (alpha 0, as
		// the raw frames carry them) leave it.
		Clip clip = ClipToScreen(frame.left, frame.top, frame.width, frame.height, screenWidth,
			screenHeight);
		// An image wholly off the screen shows nothing (and is cleared nowhere).
		if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1)
			clip = Clip{};
		for (uint32 y = clip.y0; y < clip.y1; y++) {
			const uint8* from = frame.pixels
				+ (size_t(y - frame.top) * frame.width + size_t(clip.x0 - frame.left)) * 4;
			uint8* to = canvas.get() + size_t(y) * screenRowBytes + size_t(clip.x0) * 4;
			for (uint32 x = clip.x0; x < clip.x1; x++, from += 4, to += 4) {
				if (from[3] != 0)
					memcpy(to, from, 4);
			}
		}

		if (written = outDestination->Write(frame.chunk, kChunkBytes); written < 0)
			return status_t(written);
		if (status_t status = WriteBitmapHeader(outDestination, screenHeader); status != B_OK)
			return status;
		if (written = outDestination->Write(canvas.get(), canvasBytes); written < 0)
			return status_t(written);

		if (disposal == 2) {
			for (uint32 y = clip.y0; y < clip.y1; y++) {
				memset(canvas.get() + size_t(y) * screenRowBytes + size_t(clip.x0) * 4, 0,
					size_t(clip.x1 - clip.x0) * 4);
			}
		} else if (disposal == 3) {
			memcpy(canvas.get(), saved.get(), canvasBytes);
		}
	}
	try {
		AddAnimationDetails(ioExtension, details);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
