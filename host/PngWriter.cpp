/*
 * Encodes a BitsImage as an 8-bit RGBA PNG, one converted row at a time. WritePng owns the row
 * buffer and a PngFailure, and WriteRows makes the libpng calls. A failed write or libpng error is
 * recorded in the PngFailure by the callbacks and jumps back into WriteRows, which cleans up and
 * returns false; WritePng then turns the record into status and error.
 */
#include "PngWriter.h"

#include <cstdio>
#include <png.h>
#include <vector>

namespace {

struct PngFailure {
	// The preset text covers failures that reach no handler, such as an info struct that cannot be
	// created.
	char message[256] = "libpng failed";
	BPositionIO* destination = nullptr;
	status_t writeStatus = B_OK;   // the first failed write to destination
};

void OnPngWrite(png_structp png, png_bytep data, size_t length)
{
	auto* failure = static_cast<PngFailure*>(png_get_io_ptr(png));
	ssize_t written = failure->destination->Write(data, length);
	if (written < 0 || size_t(written) != length) {
		// A negative result is itself the status; a short write, say 5000 of 8192 bytes, counts as
		// a full device. It must be stored first because png_error does not return.
		failure->writeStatus = written < 0 ? status_t(written) : B_DEVICE_FULL;
		png_error(png, "write error");
	}
}

// Must exist though it does nothing: given no flush function, libpng would use its default, which
// treats the io pointer as a FILE.
void OnPngFlush(png_structp)
{
}

void OnPngError(png_structp png, png_const_charp message)
{
	auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
	snprintf(failure->message, sizeof(failure->message), "libpng: %s", message);
	png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

// The part that libpng may leave by longjmp: it holds nothing that needs a
// destructor, the row buffer belongs to the caller.
bool WriteRows(const BitsImage& image, png_bytep row, PngFailure* failure)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError,
		OnPngWarning);
	if (png == nullptr)
		return false;
	png_infop info = png_create_info_struct(png);
	// png and info are set before setjmp and not changed until cleanup, so both are still valid
	// after a jump.
	if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_set_write_fn(png, failure, OnPngWrite, OnPngFlush);
	png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (uint32 y = 0; y < image.height; y++) {
		// Steps by rowBytes, as source rows may be padded beyond 4 x width.
		const uint8* source = image.pixels + size_t(y) * image.rowBytes;
		// Bitmap pixels are blue, green, red, alpha; PNG wants red first.
		for (uint32 x = 0; x < image.width; x++) {
			row[4 * size_t(x) + 0] = source[4 * size_t(x) + 2];
			row[4 * size_t(x) + 1] = source[4 * size_t(x) + 1];
			row[4 * size_t(x) + 2] = source[4 * size_t(x) + 0];
			// Without alpha the fourth byte is ignored: 10, 20, 30, 0 becomes 30, 20, 10, 255.
			row[4 * size_t(x) + 3] = image.hasAlpha ? source[4 * size_t(x) + 3] : 255;
		}
		png_write_row(png, row);
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return true;
}

}  // namespace

bool WritePng(BPositionIO* destination, const BitsImage& image, std::string* error,
	status_t* status)
{
	*status = B_OK;
	std::vector<png_byte> row;
	try {
		row.resize(4 * size_t(image.width));
	} catch (const std::bad_alloc&) {
		*error = "no memory for a row of " + std::to_string(image.width) + " pixels";
		*status = B_NO_MEMORY;
		return false;
	}
	PngFailure failure;
	failure.destination = destination;
	// After a failed write, status holds the cause and error is empty; after a libpng failure,
	// status stays B_OK and error holds the text. Callers must look at both.
	if (!WriteRows(image, row.data(), &failure)) {
		*status = failure.writeStatus;
		*error = failure.writeStatus != B_OK ? std::string("") : failure.message;
		return false;
	}
	return true;
}
