/*
 * Turns a stream of animated frames into an animated PNG in two passes over the same source. The
 * first pass counts the colours of each picture to settle the colour model, the second codes the
 * pictures and writes them. The encoder holds one coded frame back, because the best disposal of a
 * frame depends on the picture that follows it. Output therefore runs one frame behind input, and
 * the frame still pending at the end is written separately before IEND.
 */
#include "KmedToApng.h"

#include <cstring>
#include <new>

#include "ApngChunkWriter.h"
#include "ApngColorModel.h"
#include "ApngFrameCoder.h"
#include "ByteOrder.h"
#include "FrameLimit.h"
#include "KmedPictures.h"
#include "PngHeader.h"
#include "TranslatorExtensions.h"

namespace {

// The plays of acTL from the settings, see the header.
uint32 PlaysOf(const BMessage* ioExtension)
{
	// Stays 0, which means forever, when there is no message or neither name is found.
	int32 loop = 0;
	if (ioExtension != nullptr && ioExtension->FindInt32("loop", &loop) != B_OK
		&& ioExtension->FindInt32(B_TRANSLATOR_EXT_LOOP, &loop) != B_OK)
		loop = 0;
	if (loop == 0)
		return 0;
	// acTL counts all plays while loop counts repeats: loop 3 gives 4 plays, -1 gives 1.
	return loop < 0 ? 1 : uint32(loop) + 1;
}

// A delay in hundredths as fcTL's fraction of a second.
void SetDelay(uint32 hundredths, ApngFrameControl* control)
{
	// Both fields of the fraction have 16 bits. A delay of 250 is stored as 250/100; 70050 does
	// not fit and becomes 700/1, losing the half second.
	if (hundredths <= 0xFFFF) {
		control->delayNumerator = uint16(hundredths);
		control->delayDenominator = 100;
	} else {
		uint32 seconds = hundredths / 100;
		control->delayNumerator = uint16(seconds > 0xFFFF ? 0xFFFF : seconds);
		control->delayDenominator = 1;
	}
}

// The smallest rectangle holding every pixel where a and b differ; 1 x 1
// at the corner when none does (a frame must cover a pixel).
ApngRect ChangedRect(const uint8* a, const uint8* b, uint32 width, uint32 height)
{
	// The bounds start inside out, so that the first differing row sets them. When no row differs,
	// top is still height and bottom still 0, which is how the end recognises equal pictures.
	uint32 left = width;
	uint32 right = 0;
	uint32 top = height;
	uint32 bottom = 0;
	const size_t rowBytes = size_t(width) * 4;
	for (uint32 y = 0; y < height; y++) {
		const uint8* rowA = a + y * rowBytes;
		const uint8* rowB = b + y * rowBytes;
		if (memcmp(rowA, rowB, rowBytes) == 0)
			continue;
		if (y < top)
			top = y;
		bottom = y;
		uint32 x = 0;
		// Neither search needs a bound: the row is known to differ, so each stops at a differing
		// pixel before leaving it.
		while (memcmp(rowA + x * 4, rowB + x * 4, 4) == 0)
			x++;
		if (x < left)
			left = x;
		x = width - 1;
		while (memcmp(rowA + x * 4, rowB + x * 4, 4) == 0)
			x--;
		if (x > right)
			right = x;
	}
	if (top > bottom)
		return ApngRect{0, 0, 1, 1};
	// Both edges are inclusive, hence the + 1: changes in columns 3 and 7 of row 2 alone give left
	// 3, top 2, width 5, height 1.
	return ApngRect{left, top, right - left + 1, bottom - top + 1};
}

// Whether every pixel of the rectangle that differs between base and
// picture is opaque in picture: then "over" gives the picture exactly.
bool OverKeepsPicture(const uint8* base, const uint8* picture, uint32 width, const ApngRect& rect)
{
	const size_t rowBytes = size_t(width) * 4;
	for (uint32 y = rect.top; y < rect.top + rect.height; y++) {
		for (uint32 x = rect.left; x < rect.left + rect.width; x++) {
			size_t at = y * rowBytes + size_t(x) * 4;
			// A pixel equal in both may have any alpha, since it is coded as clear and the canvas
			// shows through. A changed pixel that is not opaque would be mixed with the canvas.
			if (memcmp(base + at, picture + at, 4) != 0 && picture[at + 3] != 255)
				return false;
		}
	}
	return true;
}

// A frame coded, waiting for its disposal to be chosen.
struct CodedFrame {
	ApngFrameControl control;
	std::vector<uint8> data;
};

// Codes pictures one behind. Between calls fPending is the coded frame whose disposal is open, and
// fPendingPicture and fBefore are the canvas after and before it, from which the three possible
// canvases for the next picture are made. The model is held by reference and must outlive the
// encoder.
class Encoder {
public:
	Encoder(const ApngColorModel& model, uint32 width, uint32 height) :
		fModel(model),
		fWidth(width),
		fHeight(height)
	{
	}

	// The next picture: settles the disposal of the frame before and codes
	// this one; *ready is that frame, to be written.
	status_t Add(const std::vector<uint8>& picture, uint32 delay, CodedFrame* ready,
		bool* hasReady);
	// The frame no later Add will hand out; the caller sets its disposal and writes it.
	CodedFrame& Last() { return fPending; }

private:
	status_t _Candidate(const std::vector<uint8>& base, const std::vector<uint8>& picture,
		CodedFrame* best, bool* found);

	const ApngColorModel& fModel;
	uint32 fWidth;
	uint32 fHeight;
	bool fStarted = false;
	CodedFrame fPending;
	std::vector<uint8> fPendingPicture;  // what the pending frame shows
	std::vector<uint8> fBefore;  // the canvas the pending frame was put on
	// The canvas being tried, and below it the one that has coded smallest so far.
	std::vector<uint8> fBase;
	std::vector<uint8> fBestBase;
};

// Codes picture against one possible canvas with each usable blend, and replaces *best only when
// the result is strictly smaller. *best and *found carry over from canvas to canvas, so on equal
// sizes the earlier choice stays.
status_t Encoder::_Candidate(const std::vector<uint8>& base, const std::vector<uint8>& picture,
	CodedFrame* best, bool* found)
{
	ApngRect rect = ChangedRect(base.data(), picture.data(), fWidth, fHeight);
	std::vector<uint8> data;
	for (uint8 blend : {kApngBlendSource, kApngBlendOver}) {
		const uint8* clear = nullptr;
		if (blend == kApngBlendOver) {
			// Unchanged pixels can be left out only if the model has a code for clear; without
			// one, copying is the only blend.
			if (!fModel.HasClearCode()
				|| !OverKeepsPicture(base.data(), picture.data(), fWidth, rect))
				continue;
			clear = base.data();
		}
		if (status_t status = CodeApngFrame(fModel, picture.data(), clear, fWidth, rect, &data);
			status != B_OK)
			return status;
		if (*found && data.size() >= best->data.size())
			continue;
		*found = true;
		best->data.swap(data);
		best->control.left = rect.left;
		best->control.top = rect.top;
		best->control.width = rect.width;
		best->control.height = rect.height;
		best->control.blend = blend;
	}
	return B_OK;
}

status_t Encoder::Add(const std::vector<uint8>& picture, uint32 delay, CodedFrame* ready,
	bool* hasReady)
{
	*hasReady = false;
	if (!fStarted) {
		// The first frame is the whole canvas, copied; it is also the image
		// of viewers that do not animate.
		fStarted = true;
		// The first frame is put on a fully transparent canvas, so bringing back what was before
		// it means clearing the screen.
		fBefore.assign(picture.size(), 0);
		fPending = CodedFrame{};
		fPending.control.width = fWidth;
		fPending.control.height = fHeight;
		SetDelay(delay, &fPending.control);
		fPendingPicture = picture;
		return CodeApngFrame(fModel, picture.data(), nullptr, fWidth,
			ApngRect{0, 0, fWidth, fHeight}, &fPending.data);
	}

	CodedFrame best;
	bool found = false;
	uint8 bestDispose = kApngDisposeNone;
	// Each disposal of the pending frame leaves a different canvas: its picture, its picture with
	// the frame's rectangle cleared, or the canvas before it. Leaving the picture comes first and
	// so wins ties.
	for (uint8 dispose : {kApngDisposeNone, kApngDisposeBackground, kApngDisposePrevious}) {
		const ApngFrameControl& last = fPending.control;
		if (dispose == kApngDisposeNone) {
			fBase = fPendingPicture;
		} else if (dispose == kApngDisposeBackground) {
			fBase = fPendingPicture;
			for (uint32 y = last.top; y < last.top + last.height; y++)
				memset(fBase.data() + (size_t(y) * fWidth + last.left) * 4, 0,
					size_t(last.width) * 4);
		} else {
			fBase = fBefore;
		}
		// Noted before the call, because _Candidate overwrites best and the comparison below must
		// know whether this canvas improved it.
		bool before = found;
		size_t size = found ? best.data.size() : 0;
		if (status_t status = _Candidate(fBase, picture, &best, &found); status != B_OK)
			return status;
		if (!before || best.data.size() < size) {
			bestDispose = dispose;
			// The loser swapped into fBase does not matter, as each round assigns fBase anew.
			fBestBase.swap(fBase);
		}
	}
	// The disposal belongs to the earlier frame, so it must be set before that frame is moved out;
	// the new frame then takes its place.
	fPending.control.dispose = bestDispose;
	*ready = std::move(fPending);
	*hasReady = true;
	fPending = std::move(best);
	SetDelay(delay, &fPending.control);
	// The winning canvas is what the new frame was coded against, so it becomes the canvas to
	// bring back if that frame is disposed of as previous.
	fBefore.swap(fBestBase);
	fPendingPicture = picture;
	return B_OK;
}

// Writes everything that precedes the first frame. The order matters: IHDR leads, acTL must come
// before the image data, and PLTE before tRNS.
status_t WriteHead(ApngChunkWriter* writer, const ApngColorModel& model, uint32 width,
	uint32 height, uint32 frames, uint32 plays)
{
	if (status_t status = writer->Signature(); status != B_OK)
		return status;
	uint8 ihdr[13];
	StoreBigEndianInt32(ihdr, width);
	StoreBigEndianInt32(ihdr + 4, height);
	ihdr[8] = model.BitDepth();
	ihdr[9] = model.ColorType();
	// Compression and filter method 0, not interlaced.
	ihdr[10] = 0;
	ihdr[11] = 0;
	ihdr[12] = 0;
	if (status_t status = writer->Chunk("IHDR", ihdr, sizeof(ihdr)); status != B_OK)
		return status;
	uint8 actl[8];
	StoreBigEndianInt32(actl, frames);
	StoreBigEndianInt32(actl + 4, plays);
	if (status_t status = writer->Chunk("acTL", actl, sizeof(actl)); status != B_OK)
		return status;
	if (!model.Palette().empty()) {
		if (status_t status = writer->Chunk("PLTE", model.Palette().data(), model.Palette().size());
			status != B_OK)
			return status;
	}
	if (!model.Transparency().empty()) {
		return writer->Chunk("tRNS", model.Transparency().data(), model.Transparency().size());
	}
	return B_OK;
}

status_t WriteFrame(ApngChunkWriter* writer, const CodedFrame& frame, bool first)
{
	if (status_t status = writer->FrameControl(frame.control); status != B_OK)
		return status;
	return writer->FrameData(frame.data, first);
}

}  // namespace

status_t KmedToApng(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension)
{
	bool composed = false;
	if (ioExtension != nullptr)
		ioExtension->FindBool(B_TRANSLATOR_EXT_COMPOSED, &composed);
	KmedPictures pictures(inSource, composed);
	// The header alone first: the limits before the screen is allocated.
	KmedFrameReader header(inSource);
	if (status_t status = header.ReadHeader(); status != B_OK)
		return status;
	if (status_t status = CheckPixelLimit(header.ScreenWidth(), header.ScreenHeight(), ioExtension);
		status != B_OK)
		return status;
	if (ExceedsFrameLimit(ioExtension, header.FrameCount()))
		return B_LIMIT_REACHED;
	if (header.FrameCount() == 0)
		return B_BAD_VALUE;

	// The census, which also reads every frame once: a stream cut short or
	// malformed fails before anything is written.
	ApngColorModel model;
	if (status_t status = pictures.Start(); status != B_OK)
		return status;
	const uint32 frames = pictures.FrameCount();
	for (uint32 i = 0; i < frames; i++) {
		const std::vector<uint8>* picture = nullptr;
		uint32 time = 0;
		if (status_t status = pictures.Next(&picture, &time); status != B_OK)
			return status;
		model.Count(picture->data(), picture->size() / 4);
	}
	model.Finish();

	// Starting again also drops the canvas left by the first pass; otherwise the first frame would
	// be painted over the last picture and differ from what was counted.
	if (status_t status = pictures.Start(); status != B_OK)
		return status;
	ApngChunkWriter writer(outDestination);
	if (status_t status = WriteHead(&writer, model, pictures.Width(), pictures.Height(), frames,
			PlaysOf(ioExtension));
		status != B_OK)
		return status;
	Encoder encoder(model, pictures.Width(), pictures.Height());
	uint32 lastTime = 0;
	bool first = true;
	for (uint32 i = 0; i < frames; i++) {
		const std::vector<uint8>* picture = nullptr;
		uint32 time = 0;
		if (status_t status = pictures.Next(&picture, &time); status != B_OK)
			return status;
		// Running times 10, 25, 45 give delays 10, 15, 20. A time that runs backwards gives 0
		// instead of wrapping round to a huge unsigned value.
		uint32 delay = time > lastTime ? time - lastTime : 0;
		lastTime = time;
		CodedFrame ready;
		bool hasReady = false;
		if (status_t status = encoder.Add(*picture, delay, &ready, &hasReady); status != B_OK)
			return status;
		// False for the first picture only, which has no frame before it.
		if (hasReady) {
			if (status_t status = WriteFrame(&writer, ready, first); status != B_OK)
				return status;
			first = false;
		}
	}
	// No picture follows to choose a disposal. In a stream of one frame nothing has been written
	// yet, so first is still true here.
	encoder.Last().control.dispose = kApngDisposeNone;
	if (status_t status = WriteFrame(&writer, encoder.Last(), first); status != B_OK)
		return status;
	return writer.Chunk("IEND", nullptr, 0);
}
