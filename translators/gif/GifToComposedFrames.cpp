#include "GifToComposedFrames.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AnimatedBitmapFormat.h"
#include "AnimationDetails.h"
#include "BitmapHeader.h"
#include "Checked.h"
#include "GifImageReader.h"
#include "GifToAnimatedBitmap.h"
#include "SpoolIO.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"

namespace {

constexpr size_t kKmedHeaderBytes = kKmedHeaderSize;
constexpr size_t kChunkBytes = kKmedFrameChunkSize;

// A frame of the stream GifToAnimatedBitmap wrote: its chunk, its
// rectangle and where its rows lie in that stream.
struct RawFrame {
	uint8 chunk[kChunkBytes] = {};  // its 'kfrm' chunk
	int64 left = 0;
	int64 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	off_t pixels = 0;  // rows of 4 x width bytes
};

// Reads size bytes at position: B_OK, the stream's status, or B_IO_ERROR
// when fewer bytes come (the stream was written whole a moment ago).
status_t ReadFully(BPositionIO* stream, off_t position, void* buffer, size_t size)
{
	ssize_t got = stream->ReadAt(position, buffer, size);
	if (got < 0)
		return status_t(got);
	return size_t(got) == size ? B_OK : B_IO_ERROR;
}

// Writes all size bytes: a write that takes fewer has failed too.
status_t WriteFully(BPositionIO* stream, const void* bytes, size_t size)
{
	ssize_t written = stream->Write(bytes, size);
	if (written < 0)
		return status_t(written);
	return size_t(written) == size ? B_OK : B_IO_ERROR;
}

// The stream of the raw frames: a spooling stream that remembers the first
// write it refused (its temporary file's disk full, say), so the failure can
// be told as that file's rather than the GIF's.
class RawStream : public BSpoolIO {
public:
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		ssize_t written = BSpoolIO::WriteAt(position, buffer, size);
		if (written < 0 && fWriteError == B_OK)
			fWriteError = status_t(written);
		return written;
	}

	status_t WriteError() const { return fWriteError; }

private:
	status_t fWriteError = B_OK;
};

// Says which temporary file could not be written, when the host asks why
// translations fail.
void TellSpoolFailure(BMessage* ioExtension, const RawStream& raw)
{
	bool wanted = false;
	if (raw.WriteError() == B_OK || ioExtension == nullptr
		|| ioExtension->FindBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, &wanted) != B_OK || !wanted)
		return;
	try {
		const std::string problem = "cannot write a temporary file in " + raw.Directory();
		ioExtension->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
		ioExtension->AddString(B_TRANSLATOR_EXT_PROBLEM, problem.c_str());
	} catch (const std::bad_alloc&) {
		// The status alone, then.
	}
}

// Steps through the frames of a stream known to be whole (it was written a
// moment ago), reading their chunks and headers only; *found false at the
// end or where a frame is not as expected.
class RawFrames {
public:
	RawFrames(BPositionIO* data, uint64 size) :
		fData(data),
		fSize(size),
		fAt(kKmedHeaderBytes)
	{
	}

	status_t Next(RawFrame* frame, bool* found)
	{
		*found = false;
		if (fSize - fAt < kChunkBytes + kBitmapHeaderSize)
			return B_OK;
		uint8 bytes[kChunkBytes + kBitmapHeaderSize];
		if (status_t status = ReadFully(fData, off_t(fAt), bytes, sizeof(bytes)); status != B_OK)
			return status;
		memcpy(frame->chunk, bytes, kChunkBytes);
		BitmapHeader header = DecodeBitmapHeader(bytes + kChunkBytes);
		fAt += kChunkBytes + kBitmapHeaderSize;
		if (fSize - fAt < header.dataSize)
			return B_OK;
		frame->left = int64(header.left);
		frame->top = int64(header.top);
		frame->width = header.rowBytes / 4;
		frame->height = frame->width == 0 ? 0 : header.dataSize / header.rowBytes;
		frame->pixels = off_t(fAt);
		fAt += header.dataSize;
		*found = true;
		return B_OK;
	}

private:
	BPositionIO* fData;
	uint64 fSize;
	uint64 fAt;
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
	// details from a second reading of the file. The frames are held in
	// memory while small, else in a temporary file, and read back a row at
	// a time: the canvas (and the one saved for disposal 3) is all that is
	// held whatever the number of frames.
	const off_t start = inSource->Position();
	RawStream raw;
	if (status_t status = GifToAnimatedBitmapWithLimits(inSource, &raw, ioExtension);
		status != B_OK) {
		TellSpoolFailure(ioExtension, raw);
		return status;
	}
	if (inSource->Seek(start, SEEK_SET) != start)
		return B_IO_ERROR;
	AnimationDetails details;
	if (status_t status = ReadAnimationDetails(inSource, &details); status != B_OK)
		return status;
	off_t size = 0;
	if (status_t status = raw.GetSize(&size); status != B_OK)
		return status;
	if (size < off_t(kKmedHeaderBytes))
		return B_ERROR;
	uint8 header[kKmedHeaderBytes];
	if (status_t status = ReadFully(&raw, 0, header, sizeof(header)); status != B_OK)
		return status;
	const KmedHeader kmed = DecodeKmedHeader(header);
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
	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[screenRowBytes]);
	std::unique_ptr<uint8[]> saved;
	if (!canvas || !row)
		return B_NO_MEMORY;

	if (status_t status = WriteFully(outDestination, header, kKmedHeaderBytes); status != B_OK)
		return status;
	const BitmapHeader screenHeader = MakeBitmapHeader(screenWidth, screenHeight);

	RawFrames frames(&raw, uint64(size));
	RawFrame frame;
	for (size_t i = 0; i < details.frames.size(); i++) {
		bool found = false;
		if (status_t status = frames.Next(&frame, &found); status != B_OK)
			return status;
		if (!found)
			break;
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
		const size_t clipBytes = size_t(clip.x1 - clip.x0) * 4;
		for (uint32 y = clip.y0; y < clip.y1; y++) {
			const off_t at = frame.pixels
				+ off_t((size_t(y - frame.top) * frame.width + size_t(clip.x0 - frame.left)) * 4);
			if (status_t status = ReadFully(&raw, at, row.get(), clipBytes); status != B_OK)
				return status;
			const uint8* from = row.get();
			uint8* to = canvas.get() + size_t(y) * screenRowBytes + size_t(clip.x0) * 4;
			for (uint32 x = clip.x0; x < clip.x1; x++, from += 4, to += 4) {
				if (from[3] != 0)
					memcpy(to, from, 4);
			}
		}

		if (status_t status = WriteFully(outDestination, frame.chunk, kChunkBytes); status != B_OK)
			return status;
		if (status_t status = WriteBitmapHeader(outDestination, screenHeader); status != B_OK)
			return status;
		if (status_t status = WriteFully(outDestination, canvas.get(), canvasBytes); status != B_OK)
			return status;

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
