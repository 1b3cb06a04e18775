/*
 * Builds the picture of an animation in one buffer of four-byte pixels, rows packed without
 * padding. Init clears it; each frame then takes Apply, a reading of the picture, and Dispose, in
 * that order. Dispose works from the control and first flag Apply kept and the rectangle it saved,
 * so it must run before the next Apply replaces them.
 */
#include "ApngCanvas.h"

#include <cstring>
#include <new>

status_t ApngCanvas::Init(uint32 width, uint32 height)
{
	fWidth = width;
	fHeight = height;
	try {
		fPixels.assign(size_t(width) * height * 4, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

void BlendOver(const uint8* source, uint8* destination)
{
	uint32 alpha = source[3];
	if (alpha == 255 || destination[3] == 0) {
		memcpy(destination, source, 4);
		return;
	}
	if (alpha == 0)
		return;
	// The source's weight and what shows of the destination through it.
	uint32 top = alpha * 255;
	// Half-clear paint (alpha 128) over an opaque pixel gives top 32640, below 32385 and sum
	// 65025: a source 200 over 100 becomes 150, and alpha stays 255. The sum cannot be zero here,
	// as alpha is at least 1.
	uint32 below = (255 - alpha) * destination[3];
	uint32 sum = top + below;
	for (int c = 0; c < 3; c++)
		destination[c] = uint8((source[c] * top + destination[c] * below) / sum);
	destination[3] = uint8(sum / 255);
}

status_t ApngCanvas::Apply(const ApngFrameControl& control, const uint8* pixels, bool first)
{
	const size_t rowBytes = size_t(control.width) * 4;
	const size_t canvasRow = size_t(fWidth) * 4;
	// Saving comes before any drawing, so running out of memory leaves the canvas as it was.
	if (control.dispose == kApngDisposePrevious && !first) {
		try {
			fSaved.resize(rowBytes * control.height);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		for (uint32 y = 0; y < control.height; y++) {
			memcpy(fSaved.data() + y * rowBytes,
				fPixels.data() + (control.top + y) * canvasRow + size_t(control.left) * 4,
				rowBytes);
		}
	}
	for (uint32 y = 0; y < control.height; y++) {
		uint8* row = fPixels.data() + (control.top + y) * canvasRow + size_t(control.left) * 4;
		const uint8* from = pixels + y * rowBytes;
		if (control.blend == kApngBlendSource) {
			memcpy(row, from, rowBytes);
			continue;
		}
		for (uint32 x = 0; x < control.width; x++)
			BlendOver(from + x * 4, row + x * 4);
	}
	fLast = control;
	fLastFirst = first;
	return B_OK;
}

void ApngCanvas::Dispose()
{
	const size_t rowBytes = size_t(fLast.width) * 4;
	const size_t canvasRow = size_t(fWidth) * 4;
	bool previous = fLast.dispose == kApngDisposePrevious && !fLastFirst;
	if (fLast.dispose == kApngDisposeNone)
		return;
	for (uint32 y = 0; y < fLast.height; y++) {
		uint8* row = fPixels.data() + (fLast.top + y) * canvasRow + size_t(fLast.left) * 4;
		if (previous)
			memcpy(row, fSaved.data() + y * rowBytes, rowBytes);
		else
			memset(row, 0, rowBytes);
	}
}
