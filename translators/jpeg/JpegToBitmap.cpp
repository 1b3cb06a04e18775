/*
 * Decodes a JPEG into a bitmap stream, a header followed by rows of 4-byte pixels in blue, green,
 * red, alpha order. ReadJPEG checks the signature, sets up the state, runs Decode, reports damage
 * and frees what was allocated. Decode writes rows in chunks as they come, or, when the
 * orientation moves pixels between rows, gathers the image in a canvas and picks pixels through
 * StoredPixel. A libjpeg error jumps back into Decode, so its allocations hang off JpegDecode,
 * where ReadJPEG can reach them.
 */
#include "JpegToBitmap.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "BitmapHeader.h"
#include "ExifOrientation.h"
#include "JpegCallbacks.h"
#include "JpegHeader.h"
#include "JpegSettings.h"
#include "TranslatorExtensions.h"

namespace {

// Rows gathered for one Write.
constexpr size_t kChunkBytes = 256 * 1024;

// What the decoding frame allocates, freed by the caller whatever happens.
struct JpegDecode {
	jpeg_decompress_struct cinfo;
	JpegError error;
	JpegSource* source = nullptr;
	BPositionIO* destination = nullptr;
	BMessage* settings = nullptr;
	JpegSettings options;
	// Stays false if jpeg_create_decompress fails, as cinfo is then not fit for
	// jpeg_destroy_decompress.
	bool created = false;
	uint8* chunk = nullptr;  // a chunk of output rows
	uint8* canvas = nullptr;  // the whole image as stored, when it is turned
	JSAMPROW* rows = nullptr;  // row pointers into chunk or canvas
};

// CMYK pixels from libjpeg into B_RGBA32, in place. The inks are taken as
// stored inverted, 255 for no ink (see JpegToBitmap.h).
void CmykToBgra(uint8* pixels, size_t count)
{
	for (size_t i = 0; i < count; i++, pixels += 4) {
		// All four inks are read before the first store overwrites them. Inverted cyan serves as
		// red, scaled by black: c = 128 and k = 128 give (16384 + 127) / 255 = 64 in pixels[2].
		int c = pixels[0];
		int m = pixels[1];
		int y = pixels[2];
		int k = pixels[3];
		// Rounded to nearest, as djpeg's conversion of CMYK to RGB.
		pixels[0] = uint8((y * k + 127) / 255);
		pixels[1] = uint8((m * k + 127) / 255);
		pixels[2] = uint8((c * k + 127) / 255);
		pixels[3] = 255;
	}
}

// Reads count rows into rows[0..count) as B_RGBA32.
void ReadRows(JpegDecode* decode, JSAMPROW* rows, JDIMENSION count)
{
	j_decompress_ptr cinfo = &decode->cinfo;
	JDIMENSION done = 0;
	while (done < count) {
		// libjpeg may hand out fewer rows than asked for, hence the loop. No rows at all would
		// make it endless, so that case leaves through the error jump.
		JDIMENSION got = jpeg_read_scanlines(cinfo, rows + done, count - done);
		if (got == 0)
			ERREXIT(cinfo, JERR_INPUT_EMPTY);
		if (cinfo->out_color_space == JCS_CMYK) {
			for (JDIMENSION i = 0; i < got; i++)
				CmykToBgra(rows[done + i], cinfo->output_width);
		}
		done += got;
	}
}

status_t WriteBytes(BPositionIO* destination, const uint8* bytes, size_t size)
{
	ssize_t written = destination->Write(bytes, size);
	if (written < 0)
		return status_t(written);
	return size_t(written) == size ? B_OK : B_DEVICE_FULL;
}

void MirrorRow(uint8* row, uint32 width)
{
	uint32* pixels = reinterpret_cast<uint32*>(row);
	// libjpeg refuses an empty image, so width is at least 1 and width - 1 cannot wrap. The middle
	// pixel of an odd width stays in place.
	for (uint32 left = 0, right = width - 1; left < right; left++, right--) {
		uint32 pixel = pixels[left];
		pixels[left] = pixels[right];
		pixels[right] = pixel;
	}
}

// The stored pixel that lands at (x, y) of the upright image; the stored
// image is width x height.
inline const uint8* StoredPixel(const uint8* canvas, uint32 width, uint32 height, int32 orientation,
	uint32 x, uint32 y)
{
	// Orientation 6 on a stored image 4 wide and 3 high: upright (0, 0) takes sx = 0, sy = 2, the
	// bottom left pixel, at byte (2 * 4 + 0) * 4 = 32. Decode handles orientation 2 with
	// MirrorRow, so it has no case here.
	uint32 sx = x;
	uint32 sy = y;
	switch (orientation) {
		case 3:
			sx = width - 1 - x;
			sy = height - 1 - y;
			break;
		case 4: sy = height - 1 - y; break;
		case 5:
			sx = y;
			sy = x;
			break;
		case 6:
			sx = y;
			sy = height - 1 - x;
			break;
		case 7:
			sx = width - 1 - y;
			sy = height - 1 - x;
			break;
		case 8:
			sx = width - 1 - y;
			sy = x;
			break;
		default: break;
	}
	return canvas + (size_t(sy) * width + sx) * 4;
}

// Holds no object with a destructor: libjpeg may leave it by longjmp.
status_t Decode(JpegDecode* decode)
{
	j_decompress_ptr cinfo = &decode->cinfo;
	// Must come before the first libjpeg call that can fail. After a jump only decode is used,
	// which is not changed after this point.
	if (setjmp(decode->error.jump))
		return JpegFailureStatus(decode->error);

	jpeg_create_decompress(cinfo);
	decode->created = true;
	UseJpegSource(cinfo, decode->source, decode->source->stream, &decode->error);
	bool upright = decode->options.orientation == kOrientationApply;
	// Has to precede jpeg_read_header, which otherwise drops the APP1 data. No marker is longer
	// than 0xFFFF, so the block is kept whole.
	if (upright)
		jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
	if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
		return B_ILLEGAL_DATA;
	if (status_t status
		= CheckJpegPixelLimit(cinfo->image_width, cinfo->image_height, decode->settings);
		status != B_OK)
		return status;
	// Set between the two calls because the bound needs the header's size and
	// jpeg_start_decompress makes the large allocations.
	cinfo->mem->max_memory_to_use = JpegMemoryBound(cinfo->image_width, cinfo->image_height);

	// djpeg's choices: the accurate IDCT and smooth upsampling are
	// libjpeg's defaults.
	bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
	// libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so ReadRows does that
	// step. Both output spaces take 4 bytes a pixel, which lets the same buffers serve.
	cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
	int32 orientation = upright ? StoredOrientation(cinfo) : 1;

	jpeg_start_decompress(cinfo);
	uint32 width = cinfo->output_width;
	uint32 height = cinfo->output_height;
	if (cinfo->output_components != 4)
		return B_ILLEGAL_DATA;
	size_t storedRowBytes = size_t(width) * 4;
	uint32 outWidth = SwapsSides(orientation) ? height : width;
	uint32 outHeight = SwapsSides(orientation) ? width : height;
	size_t rowBytes = size_t(outWidth) * 4;

	// Goes out before any row is decoded, so after a later error the destination already holds the
	// header and perhaps some rows.
	if (status_t status
		= WriteBitmapHeader(decode->destination, MakeBitmapHeader(outWidth, outHeight));
		status != B_OK)
		return status;

	// An output row of 1000 pixels takes 4000 bytes, so a chunk holds 262144 / 4000 = 65 rows.
	size_t chunkRows = rowBytes >= kChunkBytes ? 1 : kChunkBytes / rowBytes;
	if (chunkRows > outHeight)
		chunkRows = outHeight;
	decode->chunk = static_cast<uint8*>(malloc(chunkRows * rowBytes));
	if (decode->chunk == nullptr)
		return B_NO_MEMORY;

	// Orientations 1 and 2 leave each row at its height, so no canvas is needed and rowBytes
	// equals storedRowBytes.
	if (orientation <= 2) {
		// Rows as they are decoded, a chunk at a time.
		decode->rows = static_cast<JSAMPROW*>(malloc(chunkRows * sizeof(JSAMPROW)));
		if (decode->rows == nullptr)
			return B_NO_MEMORY;
		for (size_t i = 0; i < chunkRows; i++)
			decode->rows[i] = decode->chunk + i * rowBytes;
		for (uint32 y = 0; y < height;) {
			JDIMENSION count = JDIMENSION(height - y < chunkRows ? height - y : chunkRows);
			ReadRows(decode, decode->rows, count);
			if (orientation == 2) {
				for (JDIMENSION i = 0; i < count; i++)
					MirrorRow(decode->rows[i], width);
			}
			if (status_t status = WriteBytes(decode->destination, decode->chunk, count * rowBytes);
				status != B_OK)
				return status;
			y += count;
		}
	} else {
		// Turning the image needs all of it: the size was checked above.
		decode->canvas = static_cast<uint8*>(malloc(storedRowBytes * height));
		decode->rows = static_cast<JSAMPROW*>(malloc(height * sizeof(JSAMPROW)));
		if (decode->canvas == nullptr || decode->rows == nullptr)
			return B_NO_MEMORY;
		for (uint32 y = 0; y < height; y++)
			decode->rows[y] = decode->canvas + y * storedRowBytes;
		ReadRows(decode, decode->rows, height);
		size_t filled = 0;
		for (uint32 y = 0; y < outHeight; y++) {
			uint8* out = decode->chunk + filled * rowBytes;
			for (uint32 x = 0; x < outWidth; x++)
				memcpy(out + size_t(x) * 4,
					StoredPixel(decode->canvas, width, height, orientation, x, y), 4);
			// Writes when the chunk is full, and after the last row for a chunk only partly
			// filled.
			if (++filled == chunkRows || y + 1 == outHeight) {
				if (status_t status
					= WriteBytes(decode->destination, decode->chunk, filled * rowBytes);
					status != B_OK)
					return status;
				filled = 0;
			}
		}
	}
	// Reads on to the end-of-image marker, so it can still add warnings for ReportDamage or take
	// the error jump.
	jpeg_finish_decompress(cinfo);
	return B_OK;
}

// Tells the host what libjpeg read past, as the damaged setting says.
status_t ReportDamage(const JpegDecode& decode, BMessage* settings)
{
	const JpegError& error = decode.error;
	long warnings = decode.error.manager.num_warnings;
	if (warnings == 0)
		return B_OK;
	// Warnings are counted while decoding, so a refusal comes after the image has been written.
	if (decode.options.damaged == kDamagedRefuse)
		return B_ILLEGAL_DATA;
	bool wanted = false;
	if (settings == nullptr)
		return B_OK;
	if (settings->FindBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, &wanted) == B_OK && wanted) {
		char words[320];
		// A progressive file is taken in whole by jpeg_start_decompress before rows come out, so
		// rowsWhenEnded would say nothing useful.
		if (error.dataEnded && decode.cinfo.progressive_mode) {
			snprintf(words, sizeof(words),
				"the JPEG data ends early; the image is made of the scans that came");
		} else if (error.dataEnded) {
			snprintf(words, sizeof(words),
				"the JPEG data ends early: %u of %u rows decoded, the rest filled in",
				unsigned(error.rowsWhenEnded), unsigned(decode.cinfo.output_height));
		} else if (warnings == 1) {
			snprintf(words, sizeof(words), "damaged JPEG data read past: %s", error.firstWarning);
		} else {
			snprintf(words, sizeof(words), "damaged JPEG data read past: %s (and %ld more)",
				error.firstWarning, warnings - 1);
		}
		settings->AddString(B_TRANSLATOR_EXT_WARNING, words);
	}
	// The mark does not depend on whether the host asked for the warning's words.
	if (decode.options.damaged == kDamagedWarn)
		settings->AddBool(B_TRANSLATOR_EXT_INCOMPLETE, true);
	return B_OK;
}

// Tells a host that asks why a JPEG of samples other than 8-bit is not read.
void ReportPrecision(const jpeg_decompress_struct& cinfo, BMessage* settings)
{
	bool wanted = false;
	if (settings == nullptr || settings->FindBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, &wanted) != B_OK
		|| !wanted)
		return;
	char words[160];
	snprintf(words, sizeof(words),
		"a JPEG of %d-bit samples, which this build's libjpeg-turbo (8-bit) cannot decode",
		cinfo.data_precision);
	// Removing the name first leaves a single text under it.
	settings->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
	settings->AddString(B_TRANSLATOR_EXT_PROBLEM, words);
}

}  // namespace

status_t ReadJPEG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings)
{
	off_t start = inSource->Position();
	if (start < 0)
		return status_t(start);
	status_t status = ReadJpegSignature(inSource);
	if (status != B_OK)
		return status == B_NO_TRANSLATOR ? B_ILLEGAL_DATA : status;
	// libjpeg has to see the start-of-image marker itself, so the two bytes read are given back.
	if (off_t position = inSource->Seek(start, SEEK_SET); position != start)
		return position < 0 ? status_t(position) : B_ERROR;

	// These owners live outside the frames a longjmp skips, so their destructors still run.
	std::unique_ptr<JpegSource> source(new (std::nothrow) JpegSource);
	std::unique_ptr<JpegDecode> decode(new (std::nothrow) JpegDecode);
	if (source == nullptr || decode == nullptr)
		return B_NO_MEMORY;
	source->stream = inSource;
	decode->source = source.get();
	decode->destination = outDestination;
	decode->settings = settings;
	decode->options = LookupJpegSettings(settings);
	decode->cinfo.err = UseJpegError(&decode->error);
	status = Decode(decode.get());
	if (status == B_OK)
		status = ReportDamage(*decode, settings);
	else if (StoppedOnSamplePrecision(decode->error))
		ReportPrecision(decode->cinfo, settings);
	// Comes after the reports, which read cinfo, and before source, whose manager cinfo points to,
	// is released.
	if (decode->created)
		jpeg_destroy_decompress(&decode->cinfo);
	free(decode->rows);
	free(decode->canvas);
	free(decode->chunk);
	return status;
}
