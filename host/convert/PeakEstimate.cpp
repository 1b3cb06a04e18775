#include "PeakEstimate.h"

#include <climits>

#include "SpoolIO.h"
#include "TranslatorExtensions.h"

namespace {

// What every translation holds whatever its size: stream buffers, giflib's
// and libpng's state, the settings message.
const int64 kFixedBytes = int64(1) << 20;
// Without details the file size is all there is: GIF's LZW and XPM's text
// rarely unpack to more than this many times their size as 4-byte pixels.
const int64 kUnknownExpansion = 32;

int64 Add(int64 a, int64 b)
{
	return a > INT64_MAX - b ? INT64_MAX : a + b;
}

int64 Multiply(int64 a, int64 b)
{
	if (a <= 0 || b <= 0)
		return 0;
	return a > INT64_MAX / b ? INT64_MAX : a * b;
}

int64 FindPositive(const BMessage& message, const char* name)
{
	int32 value = 0;
	if (message.FindInt32(name, &value) == B_OK && value > 0)
		return value;
	int64 wide = 0;
	if (message.FindInt64(name, &wide) == B_OK && wide > 0)
		return wide;
	return 0;
}

}  // namespace

PeakInputs PeakInputsFromDetails(const BMessage& details, int64 fileBytes)
{
	PeakInputs inputs;
	inputs.fileBytes = fileBytes;
	inputs.width = FindPositive(details, B_TRANSLATOR_EXT_DETAIL_WIDTH);
	inputs.height = FindPositive(details, B_TRANSLATOR_EXT_DETAIL_HEIGHT);
	inputs.frames = FindPositive(details, B_TRANSLATOR_EXT_DETAIL_FRAMES);
	return inputs;
}

int64 EstimatePeak(const PeakInputs& inputs)
{
	int64 fileBytes = inputs.fileBytes > 0 ? inputs.fileBytes : 0;
	int64 pixels = Multiply(inputs.width, inputs.height);
	if (pixels == 0)
		return Add(kFixedBytes, Multiply(Add(fileBytes, 1), kUnknownExpansion));
	int64 frames = inputs.frames > 0 ? inputs.frames : 1;
	int64 canvas = Multiply(pixels, 4);
	// The decoder's canvas, the bitmap stream it becomes (held in memory up
	// to kSpoolMemoryLimit, past that in a temporary file), and the
	// encoder's working copy (PNG rows, GIF indices and palette maps, the
	// Best palette's copy for libimagequant); giflib holds each frame's
	// indices (at most a byte per canvas pixel); the input file is read
	// through a buffer but a PNG input is held whole. (Measured on 4096 x
	// 4096: 1.1 canvases to PNG, XPM or an optimized GIF, 1.8 to a Best
	// GIF.)
	int64 stream = canvas < int64(kSpoolMemoryLimit) ? canvas : int64(kSpoolMemoryLimit);
	int64 peak = Add(Add(kFixedBytes, Multiply(canvas, 2)), stream);
	peak = Add(peak, Multiply(pixels, frames));
	peak = Add(peak, fileBytes);
	if (inputs.animatedOutput)
		peak = Add(peak, Multiply(canvas, frames));
	// The APNG writer's pictures: the one read, the one before, the canvas
	// under it and the candidates' bases (measured on 2048 x 2048 to APNG:
	// 5.3 canvases in all).
	if (inputs.apngOutput)
		peak = Add(peak, Multiply(canvas, 4));
	// The GIF writer's pictures of the screen (what it shows before the
	// frame, the frame and the next one) and the coding of each frame's
	// image, for palette best through libimagequant (measured on 2048 x
	// 2048, 4 frames of some thousand colours, 'kmed' to GIF: 195 MB, 11.6
	// canvases in all, to Best; 92 MB to web safe).
	if (inputs.framesToGif)
		peak = Add(peak, Multiply(canvas, 9));
	return peak;
}
