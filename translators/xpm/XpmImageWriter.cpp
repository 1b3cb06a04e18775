/*
 * Turns 32-bit pixels into the colour lines and pixel rows of XPM text, in two passes over the
 * same image. The first pass gathers the distinct values in fValues; FinishColors then fixes one
 * code per sorted value, which both formatting methods only read. A value that FormatRow meets
 * must have gone through AddPixels before, because the lookup has no answer for an unknown one.
 */
#include "XpmImageWriter.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"

namespace {

// A pixel value: the pixel's bytes blue, green, red, alpha read as one
// little-endian number, so values sort by alpha, then red, green, blue.
uint32 PixelValue(const uint8* pixel)
{
	return LoadLittleEndianInt32(pixel);
}

}  // namespace

XPMImageWriter::XPMImageWriter(int32 threshold, int32 width, int32 height,
	XpmAllocator& allocator) :
	fWidth(width),
	fHeight(height),
	fThreshold(threshold),
	fValues(allocator),
	fValueCodes(allocator)
{
}

bool XPMImageWriter::AddPixels(const uint8* pixels, size_t count)
{
	for (size_t x = 0; x < count; x++) {
		if (!fValues.Add(PixelValue(pixels + 4 * x)))
			return false;
	}
	return true;
}

void XPMImageWriter::ComputeCharsPerPixel()
{
	// The smallest n >= 1 with 26^n >= the number of colours.
	uint64 reach = 26;
	fCharsPerPixel = 1;
	// 26 colours need one character, 27 need two, 677 need three. In 64 bits reach cannot
	// overflow: it stops at 26^7 at the latest.
	while (reach < uint64(uint32(fColorCount))) {
		reach *= 26;
		fCharsPerPixel++;
	}
}

bool XPMImageWriter::FinishColors()
{
	if (!fValues.Sort())
		return false;
	fColorCount = int32(fValues.Count());
	ComputeCharsPerPixel();

	size_t n = size_t(fCharsPerPixel);
	size_t bytes;
	if (!CheckedMul(fValues.Count(), kCodeStride, &bytes) || !fValueCodes.Allocate(bytes, true))
		return false;
	uint32 threshold = uint32(fThreshold);
	for (size_t i = 0; i < fValues.Count(); i++) {
		uint32 value = fValues.Sorted()[i];
		char* code = fValueCodes.Data() + i * kCodeStride;
		if ((value >> 24) < threshold) {
			memset(code, ' ', n);
		} else if ((value & 0xFFFFFF) == 0) {
			memset(code, '.', n);
		} else {
			// Base-26 digits of i, the least significant first.
			size_t digits = i;
			// With n = 2, i = 28 gives "cb": 28 % 26 = 2, then 28 / 26 = 1. Letters cannot collide
			// with the blank or dot codes.
			for (size_t d = 0; d < n; d++) {
				code[d] = char('a' + digits % 26);
				digits /= 26;
			}
		}
	}
	return true;
}

size_t XPMImageWriter::FormatColor(size_t i, char* line) const
{
	size_t n = size_t(fCharsPerPixel);
	uint32 value = fValues.Sorted()[i];
	memcpy(line + 1, fValueCodes.Data() + i * kCodeStride, n);
	char* rest = line + 1 + n;
	int length;
	if ((value >> 24) < uint32(fThreshold)) {
		length = sprintf(rest, " c None\",\n");
	} else {
		length = sprintf(rest, " c #%02X%02X%02X\",\n", unsigned((value >> 16) & 0xFF),
			unsigned((value >> 8) & 0xFF), unsigned(value & 0xFF));
	}
	return 1 + n + size_t(length);
}

void XPMImageWriter::FormatRow(const uint8* pixels, size_t count, char* out) const
{
	size_t n = size_t(fCharsPerPixel);
	const char* codes = fValueCodes.Data();
	uint32 lastValue = 0;
	const char* lastCode = nullptr;
	for (size_t x = 0; x < count; x++) {
		uint32 value = PixelValue(pixels + 4 * x);
		// The null pointer marks the first pixel, since 0 is itself a possible value.
		if (lastCode == nullptr || value != lastValue) {
			lastValue = value;
			lastCode = codes + fValues.IndexOf(value) * kCodeStride;
		}
		// Copies 8 bytes but advances by n, so the next code overwrites the excess.
		memcpy(out, lastCode, kCodeStride);
		out += n;
	}
}
