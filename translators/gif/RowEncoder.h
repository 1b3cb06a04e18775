// The mapping of pixel rows to colour indices, dithered (Floyd-Steinberg) or
// not, with the transparency rule of the settings.
//
// The dithering errors are kept as whole numbers: every error is the
// difference of two 8-bit values, so the float triples the algorithm speaks of
// always hold integers, and the double sum 7/16 L + 1/16 U0 + 5/16 U1 +
// 3/16 U2 is exactly (7 L + U0 + 5 U1 + 3 U2) / 16, truncated toward zero.
#ifndef ROW_ENCODER_H
#define ROW_ENCODER_H

#include <memory>

#include "ColorMapper.h"
#include "GifSettings.h"
#include "SupportDefs.h"

// Rows read and mapped together (see RowEncoder::EncodeRows).
constexpr uint32 kRowGroup = 8;

// Which set of vector operations the kernels use (DitherLanes.h). The
// results are the same; kSse2Lanes exists where the processor has SSE2.
enum class DitherLanes { kPortableLanes, kSse2Lanes };

#ifdef __SSE2__
constexpr DitherLanes kDefaultDitherLanes = DitherLanes::kSse2Lanes;
#else
constexpr DitherLanes kDefaultDitherLanes = DitherLanes::kPortableLanes;
#endif

// True when the lanes exist in this build.
bool DitherLanesAvailable(DitherLanes lanes);

class RowEncoder {
public:
	// settings and mapper must outlive the encoder. Lanes that do not exist
	// here are replaced by the portable ones.
	RowEncoder(const GifSettings& settings, const ColorMapper& mapper, uint32 width,
		DitherLanes lanes = kDefaultDitherLanes);
	RowEncoder(const RowEncoder&) = delete;
	RowEncoder& operator=(const RowEncoder&) = delete;

	// The error buffer (width + 2 triples, zeroed) and kRowGroup index rows,
	// with savingErrors also the buffer of SaveErrors. B_OK or B_NO_MEMORY.
	status_t Allocate(bool savingErrors = false);

	// Keeps the errors the next row would receive, and puts them back: the
	// rows after a RestoreErrors map as the rows after the SaveErrors did.
	// Only after Allocate(true).
	void SaveErrors();
	void RestoreErrors();

	// Maps count (1 ... kRowGroup) consecutive rows of blue, green, red, alpha
	// pixels into indices, with the same result as one row after the other.
	// Row r's pixels start at pixels + r * pixelStride, its indices at
	// indices + r * width.
	void EncodeRows(const uint8* pixels, size_t pixelStride, uint8* indices, uint32 count);

	// The encoder's own kRowGroup index rows, width bytes apart.
	uint8* IndexRows() const { return fIndices.get(); }

private:
	const GifSettings& fSettings;
	const ColorMapper& fMapper;
	uint32 fWidth;
	DitherLanes fLanes;
	size_t fErrorBytes = 0;
	std::unique_ptr<uint8[]> fErrors;
	std::unique_ptr<uint8[]> fSavedErrors;
	std::unique_ptr<uint8[]> fEntries;
	std::unique_ptr<uint8[]> fIndices;
};

#endif
