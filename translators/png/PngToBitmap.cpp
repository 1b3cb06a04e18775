#include "PngToBitmap.h"

#include <csetjmp>
#include <cstdlib>

#include "BitmapHeader.h"
#include "PngCallbacks.h"
#include "PngFormats.h"
#include "PngHeader.h"

namespace {

// Rows gathered for one Write when the image is not interlaced.
constexpr size_t kChunkBytes = 256 * 1024;
// The largest chunk libpng may allocate for: libpng's own suggested limit.
constexpr png_alloc_size_t kMaxChunkBytes = 8000000;
// The ancillary chunks libpng knows besides tRNS, five bytes each.
constexpr png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0"
									  "pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";

// What the decoding frame allocates, freed by the caller whatever happens.
struct PngDecode {
	PngCall call;
	BPositionIO* destination = nullptr;
	BMessage* settings = nullptr;
	png_structp png = nullptr;
	png_infop info = nullptr;
	uint8* pixels = nullptr;  // a chunk of rows
	// An interlaced image's canvas: band.count bands of band.rows rows each.
	struct {
		size_t rows = 0;
		size_t rowBytes = 0;
		size_t count = 0;
	} band;
	uint8** bands = nullptr;
};

// The rows of each Adam7 pass: every step-th row from start.
constexpr png_uint_32 kAdam7RowStart[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr png_uint_32 kAdam7RowStep[7] = {8, 8, 8, 4, 4, 2, 2};

// Row y of the interlaced canvas, its band allocated (zeroed) on first use;
// null when out of memory.
png_bytep BandRow(PngDecode* decode, png_uint_32 y)
{
	size_t band = y / decode->band.rows;
	if (decode->bands[band] == nullptr) {
		decode->bands[band] = static_cast<uint8*>(calloc(decode->band.rows, decode->band.rowBytes));
		if (decode->bands[band] == nullptr)
			return nullptr;
	}
	return decode->bands[band] + (y % decode->band.rows) * decode->band.rowBytes;
}

// The pixels written as one Write, or the Write's negative status.
status_t WritePixels(BPositionIO* destination, const uint8* pixels, size_t size)
{
	ssize_t written = destination->Write(pixels, size);
	return written < 0 ? status_t(written) : B_OK;
}

// Holds no object with a destructor: libpng may leave it by longjmp.
status_t Decode(PngDecode* decode)
{
	png_structp png = decode->png;
	png_infop info = decode->info;
	if (setjmp(png_jmpbuf(png)))
		return PngFailureStatus(decode->call);

	// The largest PNG sizes; the real bound is the bitmap stream's, checked
	// by the caller.
	png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
	// libpng reads a known ancillary chunk whole into a buffer of its claimed
	// length before its CRC is checked. The decoding uses none of them but
	// tRNS, so they are skipped unread, and any other chunk libpng would keep
	// is limited to its suggested 8 MB.
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
		int(sizeof(kSkippedChunks) / 5));
	png_set_chunk_malloc_max(png, kMaxChunkBytes);
	png_set_sig_bytes(png, int(kPngSignatureLength));
	png_read_info(png, info);
	png_uint_32 width;
	png_uint_32 height;
	int depth;
	int colorType;
	int interlace;
	png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

	png_set_expand(png);
	png_set_scale_16(png);
	png_set_gray_to_rgb(png);
	png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	png_set_bgr(png);
	int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);
	size_t rowBytes = size_t(width) * 4;
	if (png_get_rowbytes(png, info) != rowBytes)
		return B_ILLEGAL_DATA;

	if (status_t status = WriteBitmapHeader(decode->destination, MakeBitmapHeader(width, height));
		status != B_OK)
		return status;

	if (passes > 1) {
		// Every pass adds pixels to rows all over the image, so the canvas is
		// held whole. It is made of zeroed bands allocated when a pass first
		// puts pixels into them: a file that claims a large image but ends
		// early fails before most of the canvas exists.
		decode->band.rows = rowBytes >= kChunkBytes ? 1 : kChunkBytes / rowBytes;
		decode->band.rowBytes = rowBytes;
		decode->band.count = (height + decode->band.rows - 1) / decode->band.rows;
		decode->bands = static_cast<uint8**>(calloc(decode->band.count, sizeof(uint8*)));
		if (decode->bands == nullptr)
			return B_NO_MEMORY;
		for (int pass = 0; pass < passes; pass++) {
			for (png_uint_32 y = 0; y < height; y++) {
				png_bytep row = nullptr;
				if (y % kAdam7RowStep[pass] == kAdam7RowStart[pass]) {
					row = BandRow(decode, y);
					if (row == nullptr)
						return B_NO_MEMORY;
				}
				png_read_row(png, row, nullptr);
			}
		}
		for (size_t band = 0; band < decode->band.count; band++) {
			size_t first = band * decode->band.rows;
			size_t rows = height - first < decode->band.rows ? height - first : decode->band.rows;
			png_bytep start = BandRow(decode, png_uint_32(first));
			if (start == nullptr)
				return B_NO_MEMORY;
			if (status_t status = WritePixels(decode->destination, start, rows * rowBytes);
				status != B_OK)
				return status;
		}
		return B_OK;
	}

	// Rows are decoded into a chunk and written whenever it is full.
	size_t chunkRows = rowBytes >= kChunkBytes ? 1 : kChunkBytes / rowBytes;
	if (chunkRows > height)
		chunkRows = height;
	decode->pixels = static_cast<uint8*>(malloc(chunkRows * rowBytes));
	if (decode->pixels == nullptr)
		return B_NO_MEMORY;
	size_t filled = 0;
	for (png_uint_32 y = 0; y < height; y++) {
		png_read_row(png, decode->pixels + filled * rowBytes, nullptr);
		if (++filled == chunkRows || y + 1 == height) {
			if (status_t status
				= WritePixels(decode->destination, decode->pixels, filled * rowBytes);
				status != B_OK)
				return status;
			filled = 0;
		}
	}
	// What follows the image data (IEND, trailing chunks) is not read: a
	// file whose pixels are all there is taken as it is.
	return B_OK;
}

}  // namespace

status_t ReadPNG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings)
{
	// The signature and IHDR are checked as Identify checks them, and the
	// claimed size against the limits, before libpng reads on from the IHDR.
	off_t start = inSource->Position();
	if (start < 0)
		return status_t(start);
	status_t status = ReadPngSignature(inSource);
	if (status != B_OK)
		return status == B_NO_TRANSLATOR ? B_ILLEGAL_DATA : status;
	PngHeader header;
	if (status = ReadPngHeader(inSource, &header); status != B_OK)
		return status;
	if (status = CheckPixelLimit(header.width, header.height, settings); status != B_OK)
		return status;
	off_t afterSignature = start + off_t(kPngSignatureLength);
	if (off_t position = inSource->Seek(afterSignature, SEEK_SET); position != afterSignature)
		return position < 0 ? status_t(position) : B_ERROR;

	PngDecode decode;
	decode.call.stream = inSource;
	decode.destination = outDestination;
	decode.settings = settings;
	decode.png = CreatePngReader(&decode.call);
	if (decode.png == nullptr)
		return B_NO_MEMORY;
	decode.info = png_create_info_struct(decode.png);
	status = decode.info != nullptr ? Decode(&decode) : B_NO_MEMORY;
	png_destroy_read_struct(&decode.png, decode.info != nullptr ? &decode.info : nullptr, nullptr);
	if (decode.bands != nullptr) {
		for (size_t band = 0; band < decode.band.count; band++)
			free(decode.bands[band]);
		free(decode.bands);
	}
	free(decode.pixels);
	return status;
}
