#include "XpmReader.h"

#include <cstdio>

#include "BitmapHeader.h"
#include "DebugSwitch.h"
#include "XpmImage.h"

namespace {

status_t ReadImage(XPMImage& image, BPositionIO* destination, XpmAllocator& allocator)
{
	bool debug = gDebugSwitch.IsOn();
	if (image.fStatus != B_OK)
		return image.fStatus;

	// 4 * width * height must fit the header's 32-bit dataSize; the largest
	// images the values line allows do not. Refused before anything is
	// written, as the GIF decoder refuses the same case.
	uint32 width = uint32(image.fWidth);
	uint32 height = uint32(image.fHeight);
	uint32 dataSize;
	if (!CheckedMul<uint32>(4, width, height, &dataSize))
		return image.fStatus = B_NO_MEMORY;

	if (debug)
		printf("XPM Translator - Trying to write header\n");
	if (status_t status = WriteBitmapHeader(destination, MakeBitmapHeader(width, height));
		status != B_OK)
		return image.fStatus = status;

	if (debug)
		printf("XPM Translator - Reading color table (%d entries)\n", int(image.fColorCount));
	for (int32 index = 0; index < image.fColorCount; index++) {
		if (image.NextString() != B_OK)
			return image.fStatus;
		image.ReadColor(index);
		if (image.fStatus != B_OK)
			return image.fStatus;
	}
	image.FinishColorTable();
	if (image.fStatus != B_OK)
		return image.fStatus;

	if (debug)
		printf("XPM Translator - Trying to write scanlines\n");
	// One row, zeroed once and not cleared between rows: a pixel a row does
	// not set keeps the value of the row above.
	XpmArray<uint8> row(allocator);
	size_t rowBytes = 4 * size_t(width);
	if (!row.Allocate(rowBytes, true))
		return image.fStatus = B_NO_MEMORY;
	for (int32 y = 0; y < image.fHeight; y++) {
		image.ReadRow(row.Data());
		if (image.fStatus != B_OK)
			return image.fStatus;
		ssize_t written = destination->Write(row.Data(), rowBytes);
		if (written < 0)
			return image.fStatus = status_t(written);
	}
	return B_OK;
}

}  // namespace

status_t ReadXPM(BPositionIO* source, BPositionIO* destination, XpmAllocator& allocator)
{
	bool debug = gDebugSwitch.IsOn();
	if (debug)
		printf("XPM Translator - Trying to read\n");
	status_t status;
	{
		XPMImage image(source, allocator);
		status = ReadImage(image, destination, allocator);
	}
	if (debug)
		printf("XPM Translator - done: %08X\n", unsigned(status));
	return status;
}

status_t ReadXPM(BPositionIO* source, BPositionIO* destination, BMessage*)
{
	return ReadXPM(source, destination, HeapXpmAllocator());
}
