#include "XpmWriter.h"

#include <cstdio>
#include <cstring>

#include "AlphaThreshold.h"
#include "BitmapHeader.h"
#include "DebugSwitch.h"
#include "GraphicsDefs.h"
#include "PixelLimit.h"
#include "XpmFormats.h"
#include "XpmImageWriter.h"

namespace {

// Rows are read and formatted in pieces of at most this many pixels, so that
// memory stays bounded whatever width a header claims; a row up to this wide
// is one read and one write.
constexpr size_t kChunkPixels = 16384;

// Reads size bytes. A stream that ends before the pixels its header claims
// is refused: a truncated bitmap gives no picture, and a tiny stream cannot
// make the writer produce text for an image it does not hold.
status_t ReadPixels(BPositionIO* source, uint8* pixels, size_t size)
{
	ssize_t count = source->Read(pixels, size);
	if (count < 0)
		return status_t(count);
	return size_t(count) < size ? B_ILLEGAL_DATA : B_OK;
}

status_t Write(BPositionIO* destination, const void* data, size_t size)
{
	ssize_t written = destination->Write(data, size);
	return written < 0 ? status_t(written) : B_OK;
}

// Positions source at row y: row 0 always (the pixel pass starts again
// there), later rows only when rowBytes leaves bytes after the pixels, which
// are skipped, not read.
status_t SeekRow(BPositionIO* source, off_t pixelStart, const BitmapHeader& header, int32 y,
	size_t width)
{
	if (header.rowBytes == 4 * width && y > 0)
		return B_OK;
	off_t position = source->Seek(pixelStart + off_t(y) * off_t(header.rowBytes), SEEK_SET);
	return position < 0 ? status_t(position) : B_OK;
}

// Reads row y in pieces of at most chunk pixels into pixels, handing each
// piece to handle(x, count); a failing read or handle ends the row with its
// status. Both passes of the writer read the rows this way.
template<typename Handle>
status_t ReadRowChunks(BPositionIO* source, off_t pixelStart, const BitmapHeader& header, int32 y,
	size_t width, size_t chunk, uint8* pixels, Handle&& handle)
{
	if (status_t status = SeekRow(source, pixelStart, header, y, width); status != B_OK)
		return status;
	for (size_t x = 0; x < width; x += chunk) {
		size_t count = width - x < chunk ? width - x : chunk;
		if (status_t status = ReadPixels(source, pixels, 4 * count); status != B_OK)
			return status;
		if (status_t status = handle(x, count); status != B_OK)
			return status;
	}
	return B_OK;
}

status_t WriteText(XPMImageWriter& image, BPositionIO* source, BPositionIO* destination,
	const BitmapHeader& header, XpmAllocator& allocator)
{
	bool debug = gDebugSwitch.IsOn();
	size_t width = size_t(image.Width());
	size_t chunk = width < kChunkPixels ? width : kChunkPixels;
	XpmArray<uint8> pixels(allocator);
	if (!pixels.Allocate(4 * chunk, true))
		return B_NO_MEMORY;
	off_t pixelStart = source->Position();
	if (pixelStart < 0)
		return status_t(pixelStart);

	for (int32 y = 0; y < image.Height(); y++) {
		status_t status = ReadRowChunks(source, pixelStart, header, y, width, chunk, pixels.Data(),
			[&](size_t, size_t count) {
				return image.AddPixels(pixels.Data(), count) ? B_OK : B_NO_MEMORY;
			});
		if (status != B_OK)
			return status;
	}

	if (debug)
		printf("XPM Translator - Writing color table\n");
	if (status_t status = Write(destination, kXpmHeader, kXpmHeaderLength); status != B_OK)
		return status;
	if (!image.FinishColors())
		return B_NO_MEMORY;
	size_t n = size_t(image.CharsPerPixel());

	// A row line: quote, n * width code characters, quote, comma, newline;
	// the buffer holds one chunk of it, and 8 bytes of room for FormatRow.
	size_t lineLength = n * chunk + 4 + 8;
	XpmArray<char> line(allocator);
	if (!line.Allocate(lineLength < 80 ? 80 : lineLength))
		return B_NO_MEMORY;

	int length = snprintf(line.Data(), line.Count(), "\"%d %d %d %d\",\n/* colors */\n",
		int(image.Width()), int(image.Height()), int(image.ColorCount()), int(n));
	if (debug)
		printf("%s%s", kXpmHeader, line.Data());
	if (status_t status = Write(destination, line.Data(), size_t(length)); status != B_OK)
		return status;

	// Every colour line starts with the quote the values line left there.
	for (size_t i = 0; i < size_t(image.ColorCount()); i++) {
		size_t colorLength = image.FormatColor(i, line.Data());
		if (status_t status = Write(destination, line.Data(), colorLength); status != B_OK)
			return status;
	}

	static const char kPixelsComment[] = "/* pixels */\n";
	if (status_t status = Write(destination, kPixelsComment, sizeof(kPixelsComment) - 1);
		status != B_OK)
		return status;
	if (debug)
		printf("XPM Translator - Writing pixel data\n");

	for (int32 y = 0; y < image.Height(); y++) {
		status_t status = ReadRowChunks(source, pixelStart, header, y, width, chunk, pixels.Data(),
			[&](size_t x, size_t count) {
				char* out = line.Data();
				if (x == 0)
					*out++ = '"';
				image.FormatRow(pixels.Data(), count, out);
				out += n * count;
				if (x + count == width) {
					// The last row ends without a comma: a blank stands in its place.
					*out++ = '"';
					*out++ = y == image.Height() - 1 ? ' ' : ',';
					*out++ = '\n';
				}
				return Write(destination, line.Data(), size_t(out - line.Data()));
			});
		if (status != B_OK)
			return status;
	}

	static const char kEnd[] = "};\n";
	return Write(destination, kEnd, sizeof(kEnd) - 1);
}

}  // namespace

status_t WriteXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings,
	XpmAllocator& allocator)
{
	bool debug = gDebugSwitch.IsOn();
	if (debug)
		printf("XPM Translator - Getting settings\n");
	int32 threshold = LookupThreshold(settings);

	if (debug)
		printf("XPM Translator - Reading header\n");
	BitmapHeader header;
	ssize_t count = ReadBitmapHeader(source, &header);
	if (count < 0)
		return status_t(count);
	// A stream too short to hold a header is no bitmap stream at all, as
	// Identify would find.
	if (size_t(count) < kBitmapHeaderSize)
		return B_NO_TRANSLATOR;

	if (header.colorSpace != B_RGBA32) {
		if (debug)
			printf("XPM Translator - unacceptable color space: %0X\n", unsigned(header.colorSpace));
		return B_NO_TRANSLATOR;
	}

	// Bounds and sizes are checked as Identify checks them: each row's pixels
	// lie within rowBytes, and width and height stay below 2^30.
	BitmapExtent extent;
	status_t status = CheckBitmapHeader(header, &extent);
	// The host's pixel limit, before the buffers of the image are allocated.
	if (status == B_OK && ExceedsPixelLimit(settings, extent.width, extent.height))
		status = B_LIMIT_REACHED;
	if (status == B_OK) {
		XPMImageWriter image(threshold, int32(extent.width), int32(extent.height), allocator);
		if (debug)
			printf("XPM Translator - Starting translation, threshold %d\n", int(threshold));
		status = WriteText(image, source, destination, header, allocator);
	}
	if (debug)
		printf("XPM Translator - Exiting (%08X)\n", unsigned(status));
	return status;
}

status_t WriteXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings)
{
	return WriteXPM(source, destination, settings, HeapXpmAllocator());
}
