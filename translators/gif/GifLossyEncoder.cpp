/*
 * Codes colour indices as LZW, letting a string run on through a table entry of a near colour.
 * After Start, PutPixels holds one code in fCurrent and asks _Choose which entry should extend it;
 * _Choose tries its candidates with _Follow, and both measure colours by _Error. When nothing
 * extends the held code, it is written and the table grows or is cleared.
 */
#include "GifLossyEncoder.h"

#include <cstring>

namespace {

// The next free code at which the table counts as full (GifLzwEncoder's).
constexpr uint32 kFullTable = 4095;

// An error no pixel may take.
constexpr uint32 kNever = 0xFFFFFFFF;

}  // namespace

void GifLossyEncoder::Start(int bitsPerPixel, uint64 pixelCount, const GifColorType* colors,
	int colorCount, int transparentIndex, int32 lossy, WriteFunction write, void* context)
{
	_StartCodes(bitsPerPixel, pixelCount, write, context);
	fCurrent = kNone;
	fTransparent = transparentIndex;
	fAllowed = LossyAllowedError(lossy);
	memset(fRed, 0, sizeof(fRed));
	memset(fGreen, 0, sizeof(fGreen));
	memset(fBlue, 0, sizeof(fBlue));
	for (int i = 0; colors != nullptr && i < colorCount && i < 256; i++) {
		fRed[i] = colors[i].Red;
		fGreen[i] = colors[i].Green;
		fBlue[i] = colors[i].Blue;
	}
	_ClearTable();
}

void GifLossyEncoder::_ClearTable()
{
	// Bytes of 0xFF make each link kNone, so no old entry can be reached; PutPixels sets its other
	// fields when it gives the code out again.
	memset(fFirstChild, 0xFF, sizeof(fFirstChild));
	for (uint32 code = 0; code < fClearCode; code++)
		fPixel[code] = uint8(code);
}

uint32 GifLossyEncoder::_Error(uint32 a, uint32 b) const
{
	// kNever lies above any fAllowed (at most 76 x 76 = 5776). Both callers compare the indices
	// first, so a transparent pixel can still match its own entry.
	if (int(a) == fTransparent || int(b) == fTransparent)
		return kNever;
	int32 red = int32(fRed[a]) - fRed[b];
	int32 green = int32(fGreen[a]) - fGreen[b];
	int32 blue = int32(fBlue[a]) - fBlue[b];
	return uint32(red * red + green * green + blue * blue);
}

uint32 GifLossyEncoder::_Follow(uint32 code, uint32 pixel, uint32* error) const
{
	uint32 best = kNone;
	uint32 bestError = fAllowed;
	for (uint32 entry = fFirstChild[code]; entry != kNone; entry = fNextSibling[entry]) {
		const uint32 held = fPixel[entry];
		if (held == pixel) {
			*error = 0;
			return entry;
		}
		if (const uint32 e = _Error(pixel, held); e <= bestError) {
			// The first entry within reach is taken even at exactly fAllowed, later ones only when
			// nearer.
			if (best == kNone || e < bestError) {
				best = entry;
				bestError = e;
			}
		}
	}
	*error = bestError;
	return best;
}

uint32 GifLossyEncoder::_Choose(uint32 code, const uint8* pixels, size_t at, size_t count) const
{
	const uint32 pixel = pixels[at] & fMask;
	// The few nearest entries within reach, and how far each leads.
	uint32 candidates[kLookCandidates];
	uint32 errors[kLookCandidates];
	uint32 found = 0;
	for (uint32 entry = fFirstChild[code]; entry != kNone; entry = fNextSibling[entry]) {
		const uint32 e = fPixel[entry] == pixel ? 0 : _Error(pixel, fPixel[entry]);
		if (e > fAllowed)
			continue;
		uint32 slot = found < kLookCandidates ? found++ : kLookCandidates;
		if (slot == kLookCandidates) {
			// Full: replace the worst when this one is nearer.
			uint32 worst = 0;
			for (uint32 k = 1; k < kLookCandidates; k++) {
				if (errors[k] > errors[worst])
					worst = k;
			}
			if (e >= errors[worst])
				continue;
			slot = worst;
		}
		candidates[slot] = entry;
		errors[slot] = e;
	}
	if (found == 0)
		return kNone;
	uint32 best = kNone;
	size_t bestLength = 0;
	uint32 bestError = 0;
	for (uint32 k = 0; k < found; k++) {
		size_t length = 0;
		uint32 node = candidates[k];
		// At the last pixel passed in every length stays 0, so the nearest candidate wins.
		for (size_t j = at + 1; j < count && length < kLookAhead; j++) {
			uint32 e;
			node = _Follow(node, pixels[j] & fMask, &e);
			if (node == kNone)
				break;
			length++;
		}
		if (best == kNone || length > bestLength
			|| (length == bestLength && errors[k] < bestError)) {
			best = candidates[k];
			bestLength = length;
			bestError = errors[k];
		}
	}
	return best;
}

int GifLossyEncoder::PutPixels(uint8* pixels, size_t count)
{
	if (int status; !_AdmitPixels(count, &status))
		return status;
	size_t i = 0;
	if (fCurrent == kNone) {
		pixels[0] &= fMask;
		fCurrent = pixels[i++];
	}
	for (; i < count; i++) {
		const uint32 pixel = pixels[i] & fMask;
		const uint32 best = _Choose(fCurrent, pixels, i, count);
		if (best != kNone) {
			fCurrent = best;
			pixels[i] = fPixel[best];
			continue;
		}
		pixels[i] = uint8(pixel);
		_PutCode(fCurrent);
		if (fRunningCode >= kFullTable) {
			_PutCode(fClearCode);
			// Reset only after the clear code, which goes out at the old width. With fCodeSize 8
			// and clear code 256, codes resume at 258, nine bits wide, fMaxCode 512.
			fRunningCode = fClearCode + 2;
			fRunningBits = fCodeSize + 1;
			fMaxCode = 1u << fRunningBits;
			_ClearTable();
		} else {
			const uint32 code = fRunningCode++;
			fPixel[code] = uint8(pixel);
			fFirstChild[code] = kNone;
			// Links the old first child behind the new entry before the next line overwrites it.
			fNextSibling[code] = fFirstChild[fCurrent];
			fFirstChild[fCurrent] = uint16(code);
		}
		fCurrent = pixel;
		if (fPendingCount > kBlockData && !_WriteBlocks(false))
			return E_GIF_ERR_DISK_IS_FULL;
	}
	// The last string is still unwritten: _FinishCodes gets it at the image's end, else it stays
	// in fCurrent and may run on into the next call's pixels.
	if (fRemaining == 0)
		return _FinishCodes(fCurrent) ? 0 : E_GIF_ERR_DISK_IS_FULL;
	return 0;
}
