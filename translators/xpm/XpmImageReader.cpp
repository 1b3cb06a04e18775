#include "XpmImageReader.h"

#include <cstring>

#include "ColorSpec.h"
#include "XpmFormats.h"

namespace {

constexpr size_t kInitialBufferSize = 10;
// The colour table starts this large (or at ncolors, if smaller) and doubles.
constexpr size_t kInitialColorCapacity = 64;

bool IsSpace(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "%d" of the values line: optional blanks, an optional sign, digits.
// Values beyond the int32 range saturate, which puts them outside every
// limit instead of wrapping into it.
bool ScanInteger(const char** text, int64* value)
{
	const char* p = *text;
	while (IsSpace(*p))
		p++;
	bool negative = false;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	if (*p < '0' || *p > '9')
		return false;
	int64 result = 0;
	while (*p >= '0' && *p <= '9') {
		if (result < (int64(1) << 40))
			result = result * 10 + (*p - '0');
		p++;
	}
	*value = negative ? -result : result;
	*text = p;
	return true;
}

}  // namespace

XPMImageReader::XPMImageReader(BPositionIO* source, XpmAllocator& allocator) :
	fAllocator(allocator),
	fColors(allocator),
	fCodes(allocator),
	fCodeTable(allocator),
	fPixels(allocator),
	fSource(source),
	fBuffer(allocator)
{
	fBufferSize = kInitialBufferSize;
	if (!fBuffer.Allocate(fBufferSize + 1)) {
		Fail(B_NO_MEMORY);
		return;
	}
	fToken = fCursor = fEnd = fBuffer.Data();
	*fEnd = '\0';

	// The signature is only compared, never scanned.
	ssize_t count = fSource->Read(fBuffer.Data(), kXpmSignatureLength);
	if (count < 0) {
		Fail(status_t(count));
		return;
	}
	if (size_t(count) < kXpmSignatureLength
		|| memcmp(fBuffer.Data(), kXpmHeader, kXpmSignatureLength) != 0) {
		Fail(B_ILLEGAL_DATA);
		return;
	}

	if (FillBuffer(false) != B_OK || NextString() != B_OK)
		return;

	// "width height ncolors cpp", then perhaps a hotspot or "XPMEXT": ignored.
	const char* text = fToken;
	int64 values[4];
	for (int64& value : values) {
		if (!ScanInteger(&text, &value)) {
			Fail(B_ILLEGAL_DATA);
			return;
		}
	}
	int64 width = values[0];
	int64 height = values[1];
	int64 colors = values[2];
	int64 cpp = values[3];
	if (cpp < 1 || cpp > kXpmMaxCharsPerPixel || width < 1 || width > kXpmMaxDimension || height < 1
		|| height > kXpmMaxDimension || colors < 1 || colors > kXpmMaxColors) {
		Fail(B_ILLEGAL_DATA);
		return;
	}
	fWidth = int32(width);
	fHeight = int32(height);
	fColorCount = int32(colors);
	fCharsPerPixel = int32(cpp);

	size_t capacity
		= size_t(colors) < kInitialColorCapacity ? size_t(colors) : kInitialColorCapacity;
	if (!fColors.Allocate(capacity) || !fCodes.Allocate(capacity * size_t(cpp)))
		Fail(B_NO_MEMORY);
}

status_t XPMImageReader::FillBuffer(bool grow)
{
	char* start = fBuffer.Data();
	if (!grow) {
		fToken = fCursor = fEnd = start;
	} else {
		// The open string, fToken to fEnd, moves to the start of the buffer;
		// the buffer doubles only when that string fills all of it.
		size_t pending = size_t(fEnd - fToken);
		size_t scanned = size_t(fCursor - fToken);
		if (pending == fBufferSize) {
			size_t size;
			size_t bytes;
			if (!CheckedMul<size_t>(fBufferSize, 2, &size) || !CheckedAdd<size_t>(size, 1, &bytes))
				return Fail(B_NO_MEMORY);
			XpmArray<char> larger(fAllocator);
			if (!larger.Allocate(bytes))
				return Fail(B_NO_MEMORY);
			memcpy(larger.Data(), fToken, pending);
			fBuffer.Swap(larger);  // the old block goes with larger
			fBufferSize = size;
			start = fBuffer.Data();
		} else if (fToken != start) {
			memmove(start, fToken, pending);
		}
		fToken = start;
		fCursor = start + scanned;
		fEnd = start + pending;
	}

	size_t room = fBufferSize - size_t(fEnd - start);
	ssize_t count = fSource->Read(fEnd, room);
	if (count < 0)
		return Fail(status_t(count));
	if (count == 0)
		return Fail(B_ERROR);
	fEnd += count;
	*fEnd = '\0';
	return B_OK;
}

status_t XPMImageReader::NextString()
{
	if (fStatus != B_OK)
		return fStatus;

	char* quote;
	while ((quote = static_cast<char*>(memchr(fCursor, '"', size_t(fEnd - fCursor)))) == nullptr) {
		if (FillBuffer(false) != B_OK)
			return fStatus;
	}
	fToken = fCursor = quote + 1;

	while ((quote = static_cast<char*>(memchr(fCursor, '"', size_t(fEnd - fCursor)))) == nullptr) {
		fCursor = fEnd;
		if (FillBuffer(true) != B_OK)
			return fStatus;
	}
	*quote = '\0';
	fCursor = quote + 1;
	// A NUL byte inside a string ends its text there.
	fTokenLength = strlen(fToken);
	return B_OK;
}

void XPMImageReader::ReadColor(int32 index)
{
	size_t cpp = size_t(fCharsPerPixel);
	rgb_color color;
	UnknownColorName unknown;
	if (ParseColorLine(fToken, fTokenLength, cpp, &color, &unknown) != B_OK) {
		Fail(B_ILLEGAL_DATA);
		return;
	}
	if (unknown.found && fUnknownCount++ == 0)
		fFirstUnknown = unknown;
	size_t entry = size_t(index);
	if (entry >= fColors.Count()) {
		size_t capacity = fColors.Count() * 2;
		if (capacity > size_t(fColorCount))
			capacity = size_t(fColorCount);
		if (!fColors.Grow(capacity) || !fCodes.Grow(capacity * cpp)) {
			Fail(B_NO_MEMORY);
			return;
		}
	}
	fColors[entry] = color;
	memcpy(fCodes.Data() + entry * cpp, fToken, cpp);
	fColorsRead = index + 1;
}

void XPMImageReader::FinishColorTable()
{
	if (fStatus != B_OK)
		return;
	size_t count = size_t(fColorsRead);
	if (!fCodeTable.Build(fCodes.Data(), count, size_t(fCharsPerPixel))
		|| !fPixels.Allocate(count)) {
		Fail(B_NO_MEMORY);
		return;
	}
	for (size_t i = 0; i < count; i++) {
		const rgb_color& color = fColors[i];
		const uint8 bytes[4] = {color.blue, color.green, color.red, color.alpha};
		memcpy(&fPixels[i], bytes, 4);
	}
}

namespace {

// Decodes the pixels of one row string until its end or the first code that
// matches no entry: the position would not move past such a code, so no
// later pixel of the row could match either. Inlined per code width.
template<typename Find>
inline void DecodeRow(const char* text, size_t length, size_t cpp, int32 width,
	const uint32* pixels, uint8* row, Find find)
{
	size_t count = length / cpp;
	if (count > size_t(width))
		count = size_t(width);
	for (size_t x = 0; x < count; x++) {
		int32 entry = find(text + x * cpp);
		if (entry < 0)
			return;
		memcpy(row + 4 * x, &pixels[size_t(entry)], 4);
	}
}

}  // namespace

void XPMImageReader::ReadRow(uint8* row)
{
	if (NextString() != B_OK)
		return;
	const uint32* pixels = fPixels.Data();
	const int32* direct = fCodeTable.DirectTable();
	if (fCharsPerPixel == 1) {
		DecodeRow(fToken, fTokenLength, 1, fWidth, pixels, row,
			[direct](const char* code) { return direct[uint8(code[0])]; });
	} else if (fCharsPerPixel == 2) {
		DecodeRow(fToken, fTokenLength, 2, fWidth, pixels, row, [direct](const char* code) {
			return direct[uint8(code[0]) | (size_t(uint8(code[1])) << 8)];
		});
	} else {
		DecodeRow(fToken, fTokenLength, size_t(fCharsPerPixel), fWidth, pixels, row,
			[this](const char* code) { return fCodeTable.Find(code); });
	}
}
