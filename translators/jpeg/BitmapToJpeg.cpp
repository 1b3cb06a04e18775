#include "BitmapToJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "BitmapHeader.h"
#include "JpegCallbacks.h"
#include "JpegHeader.h"
#include "JpegSettings.h"
#include "TranslatorExtensions.h"

namespace {

// The largest side libjpeg writes.
constexpr uint32 kMaxJpegSide = JPEG_MAX_DIMENSION;
// Rows read at once: as many as fit this, one at least.
constexpr size_t kChunkBytes = 1024 * 1024;

struct JpegEncode {
	jpeg_compress_struct cinfo;
	JpegError error;
	JpegDestination* destination = nullptr;
	BPositionIO* source = nullptr;
	uint32 width = 0;
	uint32 height = 0;
	uint32 rowBytes = 0;
	bool alpha = false;  // B_RGBA32: alpha is composed
	JpegSettings options;
	bool created = false;
	bool composed = false;  // some pixel was not opaque
	uint8* rows = nullptr;  // chunkRows bitmap rows, packed
	JSAMPROW* pointers = nullptr;  // into rows
	uint32 chunkRows = 1;
};

// Whether every pixel of the row has alpha 255: the alpha bytes ANDed
// together, in a loop the compiler vectorizes (most bitmaps are opaque).
bool RowIsOpaque(const uint8* row, uint32 width)
{
	uint8 all = 255;
	for (uint32 x = 0; x < width; x++)
		all &= row[size_t(x) * 4 + 3];
	return all == 255;
}

// Composes a row's pixels onto the background where they are not opaque.
// True when one was not.
bool ComposeRow(uint8* row, uint32 width, rgb_color background)
{
	if (RowIsOpaque(row, width))
		return false;
	bool any = false;
	for (uint32 x = 0; x < width; x++, row += 4) {
		uint32 a = row[3];
		if (a == 255)
			continue;
		any = true;
		uint32 rest = 255 - a;
		row[0] = uint8((row[0] * a + background.blue * rest + 127) / 255);
		row[1] = uint8((row[1] * a + background.green * rest + 127) / 255);
		row[2] = uint8((row[2] * a + background.red * rest + 127) / 255);
		row[3] = 255;
	}
	return any;
}

// Holds no object with a destructor: libjpeg may leave it by longjmp.
status_t Encode(JpegEncode* encode)
{
	j_compress_ptr cinfo = &encode->cinfo;
	if (setjmp(encode->error.jump))
		return JpegFailureStatus(encode->error);

	jpeg_create_compress(cinfo);
	encode->created = true;
	UseJpegDestination(cinfo, encode->destination, encode->destination->stream, &encode->error);
	cinfo->image_width = encode->width;
	cinfo->image_height = encode->height;
	cinfo->input_components = 4;
	cinfo->in_color_space = JCS_EXT_BGRX;
	jpeg_set_defaults(cinfo);
	// As cjpeg without -baseline: below quality 25 the tables take values
	// over 255 (16-bit tables, which every libjpeg reads).
	jpeg_set_quality(cinfo, encode->options.quality, FALSE);
	if (encode->options.subsampling == kSubsampling444) {
		cinfo->comp_info[0].h_samp_factor = 1;
		cinfo->comp_info[0].v_samp_factor = 1;
	}
	if (encode->options.progressive)
		jpeg_simple_progression(cinfo);
	jpeg_start_compress(cinfo, TRUE);

	size_t pixelBytes = size_t(encode->width) * 4;
	// Rows that lie packed in the stream are read a chunk at a time; others
	// one by one.
	bool packed = encode->rowBytes == pixelBytes;
	for (uint32 y = 0; y < encode->height;) {
		uint32 count
			= encode->height - y < encode->chunkRows ? encode->height - y : encode->chunkRows;
		for (uint32 i = 0; i < count;) {
			uint32 take = packed ? count : 1;
			off_t position = off_t(kBitmapHeaderSize) + off_t(y + i) * encode->rowBytes;
			size_t size = pixelBytes * take;
			ssize_t got = encode->source->ReadAt(position, encode->pointers[i], size);
			if (got < 0 || size_t(got) != size) {
				encode->error.status = got < 0 ? status_t(got) : B_ILLEGAL_DATA;
				ERREXIT(cinfo, JERR_FILE_READ);
			}
			i += take;
		}
		if (encode->alpha) {
			for (uint32 i = 0; i < count; i++) {
				if (ComposeRow(encode->pointers[i], encode->width, encode->options.background))
					encode->composed = true;
			}
		}
		for (uint32 done = 0; done < count;)
			done += jpeg_write_scanlines(cinfo, encode->pointers + done, count - done);
		y += count;
	}
	jpeg_finish_compress(cinfo);
	return B_OK;
}

void AddCompositionNote(const JpegEncode& encode, BMessage* settings)
{
	bool wanted = false;
	if (!encode.composed || settings == nullptr
		|| settings->FindBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, &wanted) != B_OK || !wanted)
		return;
	rgb_color color = encode.options.background;
	char words[160];
	snprintf(words, sizeof(words),
		"JPEG has no transparency: transparent pixels composed onto %d,%d,%d", color.red,
		color.green, color.blue);
	settings->AddString(B_TRANSLATOR_EXT_WARNING, words);
}

}  // namespace

status_t WriteJPEG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings)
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
	if (status_t status = CheckJpegPixelLimit(extent.width, extent.height, settings);
		status != B_OK)
		return status;
	if (extent.width > kMaxJpegSide || extent.height > kMaxJpegSide)
		return B_ILLEGAL_DATA;
	JpegSettings options = LookupJpegSettings(settings);
	if (options.quality < kMinQuality || options.quality > kMaxQuality)
		return B_BAD_VALUE;

	std::unique_ptr<JpegDestination> destination(new (std::nothrow) JpegDestination);
	std::unique_ptr<JpegEncode> encode(new (std::nothrow) JpegEncode);
	// The header's checks bound a row by the data the stream claims, and a
	// chunk is at most kChunkBytes or one row; the first read shows whether
	// the data is there.
	size_t pixelBytes = size_t(extent.width) * 4;
	uint32 chunkRows = pixelBytes >= kChunkBytes ? 1 : uint32(kChunkBytes / pixelBytes);
	if (chunkRows > extent.height)
		chunkRows = extent.height;
	std::unique_ptr<uint8[]> rows(new (std::nothrow) uint8[pixelBytes * chunkRows]);
	std::unique_ptr<JSAMPROW[]> pointers(new (std::nothrow) JSAMPROW[chunkRows]);
	if (destination == nullptr || encode == nullptr || rows == nullptr || pointers == nullptr)
		return B_NO_MEMORY;
	for (uint32 i = 0; i < chunkRows; i++)
		pointers[i] = rows.get() + pixelBytes * i;
	destination->stream = outDestination;
	encode->destination = destination.get();
	encode->source = inSource;
	encode->width = extent.width;
	encode->height = extent.height;
	encode->rowBytes = header.rowBytes;
	encode->alpha = header.colorSpace == B_RGBA32;
	encode->options = options;
	encode->rows = rows.get();
	encode->pointers = pointers.get();
	encode->chunkRows = chunkRows;
	encode->cinfo.err = UseJpegError(&encode->error);
	status_t status = Encode(encode.get());
	if (status == B_OK)
		AddCompositionNote(*encode, settings);
	if (encode->created)
		jpeg_destroy_compress(&encode->cinfo);
	return status;
}
