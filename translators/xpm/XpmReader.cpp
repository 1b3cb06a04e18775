#include "XpmReader.h"

#include <cstdio>

#include "BitmapHeader.h"
#include "DebugSwitch.h"
#include "PixelLimit.h"
#include "TranslatorExtensions.h"
#include "XpmImageReader.h"

namespace {

// Colour names the table did not know were read as opaque black: said once
// per image, to a host that asks, naming the first of them.
void AddUnknownNameWarning(const XPMImageReader& image, BMessage* settings)
{
	bool wanted = false;
	if (image.UnknownNameCount() == 0 || settings == nullptr
		|| settings->FindBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, &wanted) != B_OK || !wanted)
		return;
	char words[160];
	int32 others = image.UnknownNameCount() - 1;
	if (others == 0) {
		snprintf(words, sizeof(words), "unknown colour name \"%s\", read as black",
			image.FirstUnknownName().text);
	} else {
		snprintf(words, sizeof(words), "unknown colour name \"%s\" and %d more, read as black",
			image.FirstUnknownName().text, int(others));
	}
	settings->AddString(B_TRANSLATOR_EXT_WARNING, words);
}

status_t ReadImage(XPMImageReader& image, BPositionIO* destination, BMessage* settings,
	XpmAllocator& allocator)
{
	bool debug = gDebugSwitch.IsOn();
	if (image.Status() != B_OK)
		return image.Status();

	// 4 * width * height must fit the header's 32-bit dataSize; the largest
	// images the values line allows do not. Refused before anything is
	// written, as the GIF decoder refuses the same case.
	uint32 width = uint32(image.Width());
	uint32 height = uint32(image.Height());
	uint32 dataSize;
	if (!CheckedMul<uint32>(4, width, height, &dataSize))
		return image.Fail(B_NO_MEMORY);
	// The host's pixel limit, before anything is written or allocated for
	// the image.
	if (ExceedsPixelLimit(settings, width, height))
		return image.Fail(B_LIMIT_REACHED);

	if (debug)
		printf("XPM Translator - Trying to write header\n");
	if (status_t status = WriteBitmapHeader(destination, MakeBitmapHeader(width, height));
		status != B_OK)
		return image.Fail(status);

	if (debug)
		printf("XPM Translator - Reading color table (%d entries)\n", int(image.ColorCount()));
	for (int32 index = 0; index < image.ColorCount(); index++) {
		if (image.NextString() != B_OK)
			return image.Status();
		image.ReadColor(index);
		if (image.Status() != B_OK)
			return image.Status();
	}
	AddUnknownNameWarning(image, settings);
	image.FinishColorTable();
	if (image.Status() != B_OK)
		return image.Status();

	if (debug)
		printf("XPM Translator - Trying to write scanlines\n");
	// One row, zeroed once and not cleared between rows: a pixel a row does
	// not set keeps the value of the row above.
	XpmArray<uint8> row(allocator);
	size_t rowBytes = 4 * size_t(width);
	if (!row.Allocate(rowBytes, true))
		return image.Fail(B_NO_MEMORY);
	for (int32 y = 0; y < image.Height(); y++) {
		image.ReadRow(row.Data());
		if (image.Status() != B_OK)
			return image.Status();
		ssize_t written = destination->Write(row.Data(), rowBytes);
		if (written < 0)
			return image.Fail(status_t(written));
	}
	return B_OK;
}

}  // namespace

status_t ReadXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings,
	XpmAllocator& allocator)
{
	bool debug = gDebugSwitch.IsOn();
	if (debug)
		printf("XPM Translator - Trying to read\n");
	status_t status;
	{
		XPMImageReader image(source, allocator);
		status = ReadImage(image, destination, settings, allocator);
	}
	if (debug)
		printf("XPM Translator - done: %08X\n", unsigned(status));
	return status;
}

status_t ReadXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings)
{
	return ReadXPM(source, destination, settings, HeapXpmAllocator());
}
