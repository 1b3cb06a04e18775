#include "BitmapToPng.h"

#include <csetjmp>
#include <memory>
#include <new>
#include <zlib.h>

#include "BitmapHeader.h"
#include "ColorCensus.h"
#include "CompressionLevel.h"
#include "GraphicsDefs.h"
#include "PngCallbacks.h"
#include "PngHeader.h"
#include "PngRowPacker.h"

namespace {

// The most bytes read at once in the census pass.
constexpr size_t kSegmentBytes = 256 * 1024;

struct BitmapSource {
	BPositionIO* stream;
	uint32 width;
	uint32 height;
	uint32 rowBytes;
	bool opaque;
	// The stream's own bytes when it is a memory stream that holds every
	// row (a host's bitmap between two add-ons): read in place, not copied.
	const uint8* memory = nullptr;
};

// Reads exactly size bytes at position, or fails with the stream's status or
// B_ILLEGAL_DATA when fewer are there.
status_t ReadExactly(BPositionIO* stream, off_t position, uint8* buffer, size_t size)
{
	ssize_t got = stream->ReadAt(position, buffer, size);
	if (got < 0)
		return status_t(got);
	return size_t(got) == size ? B_OK : B_ILLEGAL_DATA;
}

// The bytes of a memory stream that holds the header and every row.
const uint8* RowsInMemory(BPositionIO* stream, uint32 rowBytes, uint32 height)
{
	auto* memory = dynamic_cast<BMallocIO*>(stream);
	if (memory == nullptr)
		return nullptr;
	uint64 needed = kBitmapHeaderSize + uint64(rowBytes) * height;
	return memory->BufferLength() >= needed ? static_cast<const uint8*>(memory->Buffer()) : nullptr;
}

// Row y's pixels: in place in memory, else read into buffer. Null with
// *status set when the stream does not give them.
const uint8* RowPixels(const BitmapSource& source, uint32 y, uint8* buffer, status_t* status)
{
	size_t offset = kBitmapHeaderSize + size_t(y) * source.rowBytes;
	if (source.memory != nullptr)
		return source.memory + offset;
	*status = ReadExactly(source.stream, off_t(offset), buffer, size_t(source.width) * 4);
	return *status == B_OK ? buffer : nullptr;
}

// The first pass: every row, in segments of at most kSegmentBytes, so that
// the buffer never exceeds what the stream has shown to hold. It ends early
// once the layout is settled.
status_t TakeCensus(const BitmapSource& source, uint8* segment, ColorCensus* census)
{
	size_t pixelBytes = size_t(source.width) * 4;
	if (source.memory != nullptr) {
		for (uint32 y = 0; y < source.height && !census->Settled(); y++)
			census->Add(source.memory + kBitmapHeaderSize + size_t(y) * source.rowBytes,
				source.width);
		return B_OK;
	}
	for (uint32 y = 0; y < source.height && !census->Settled(); y++) {
		off_t position = off_t(kBitmapHeaderSize) + off_t(y) * source.rowBytes;
		for (size_t done = 0; done < pixelBytes;) {
			size_t size = pixelBytes - done < kSegmentBytes ? pixelBytes - done : kSegmentBytes;
			if (status_t status = ReadExactly(source.stream, position + off_t(done), segment, size);
				status != B_OK)
				return status;
			census->Add(segment, size / 4);
			done += size;
		}
	}
	return B_OK;
}

// What the writing frame needs; the buffers belong to the caller.
struct PngEncode {
	PngCall call;
	BitmapSource source;
	const PngLayout* layout = nullptr;
	const ColorTable* table = nullptr;
	int level = kDefaultCompression;
	uint8* pixels = nullptr;  // one bitmap row
	uint8* packed = nullptr;  // one PNG row
	png_structp png = nullptr;
	png_infop info = nullptr;
};

// Holds no object with a destructor: libpng may leave it by longjmp.
status_t Encode(PngEncode* encode)
{
	png_structp png = encode->png;
	png_infop info = encode->info;
	if (setjmp(png_jmpbuf(png)))
		return PngFailureStatus(encode->call);

	const PngLayout& layout = *encode->layout;
	const BitmapSource& source = encode->source;
	png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
	png_set_IHDR(png, info, source.width, source.height, layout.bitDepth, layout.colorType,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (layout.colorType == kPngPalette) {
		png_color palette[256];
		png_byte alpha[256];
		for (size_t i = 0; i < layout.palette.size(); i++) {
			uint32 color = layout.palette[i];
			palette[i].red = png_byte(color >> 16);
			palette[i].green = png_byte(color >> 8);
			palette[i].blue = png_byte(color);
			alpha[i] = png_byte(color >> 24);
		}
		png_set_PLTE(png, info, palette, int(layout.palette.size()));
		if (layout.transparentCount > 0)
			png_set_tRNS(png, info, alpha, int(layout.transparentCount), nullptr);
	}
	png_set_compression_level(png, encode->level);
	if (RunLengthMatching(encode->level, layout.colorType, layout.bitDepth))
		png_set_compression_strategy(png, Z_RLE);
	// zlib's largest hash memory (256 KiB more than its default) makes
	// deflate faster at every level; IDAT chunks of 256 KiB.
	png_set_compression_mem_level(png, 9);
	png_set_compression_buffer_size(png, 256 * 1024);
	png_write_info(png, info);

	for (uint32 y = 0; y < source.height; y++) {
		// The census read these bytes already; a stream that changed since
		// is bad data.
		status_t status = B_OK;
		const uint8* pixels = RowPixels(source, y, encode->pixels, &status);
		if (pixels == nullptr) {
			encode->call.status = status;
			png_error(png, "the bitmap changed between the passes");
		}
		PackPngRow(layout, *encode->table, source.opaque, pixels, source.width, encode->packed);
		png_write_row(png, encode->packed);
	}
	png_write_end(png, info);
	return B_OK;
}

}  // namespace

status_t WritePNG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings)
{
	BitmapHeader header;
	ssize_t count = ReadBitmapHeader(inSource, &header);
	if (count < 0)
		return status_t(count);
	if (count < ssize_t(kBitmapHeaderSize) || header.magic != B_TRANSLATOR_BITMAP
		|| (header.colorSpace != B_RGB32 && header.colorSpace != B_RGBA32))
		return B_NO_TRANSLATOR;
	BitmapExtent extent;
	if (status_t status = CheckBitmapHeader(header, &extent); status != B_OK)
		return status;
	if (status_t status = CheckPixelLimit(extent.width, extent.height, settings); status != B_OK)
		return status;
	int32 level = LookupCompression(settings);
	if (!IsCompressionLevel(level))
		return B_BAD_VALUE;

	BitmapSource source{inSource, extent.width, extent.height, header.rowBytes,
		header.colorSpace == B_RGB32, RowsInMemory(inSource, header.rowBytes, extent.height)};
	size_t pixelBytes = size_t(extent.width) * 4;
	try {
		ColorCensus census(source.opaque);
		{
			std::unique_ptr<uint8[]> segment(
				new uint8[pixelBytes < kSegmentBytes ? pixelBytes : kSegmentBytes]);
			if (status_t status = TakeCensus(source, segment.get(), &census); status != B_OK)
				return status;
		}
		PngLayout layout = census.Choose();
		// The census has read at least one whole row, so these sizes are
		// backed by data.
		std::unique_ptr<uint8[]> pixels(new uint8[pixelBytes]);
		std::unique_ptr<uint8[]> packed(new uint8[PngRowBytes(layout, extent.width)]);

		PngEncode encode;
		encode.call.stream = outDestination;
		encode.source = source;
		encode.layout = &layout;
		encode.table = &census.Table();
		encode.level = level;
		encode.pixels = pixels.get();
		encode.packed = packed.get();
		encode.png = CreatePngWriter(&encode.call);
		if (encode.png == nullptr)
			return B_NO_MEMORY;
		encode.info = png_create_info_struct(encode.png);
		status_t status = encode.info != nullptr ? Encode(&encode) : B_NO_MEMORY;
		png_destroy_write_struct(&encode.png, encode.info != nullptr ? &encode.info : nullptr);
		return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}
