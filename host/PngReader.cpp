/*
 * Decodes a PNG through libpng into one malloc'd block of bitmap header and pixels, and serves
 * that block as a stream. ReadPngAsBitmap keeps a PngDecode in its own frame; Decode makes the
 * libpng calls and hangs its buffers on that struct. A libpng error jumps back into Decode, which
 * returns false, and ReadPngAsBitmap then frees whatever was allocated. On success the block
 * passes to an OwnedMemoryIO, which frees it when destroyed.
 */
#include "PngReader.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include "BitmapStreamFormat.h"

namespace {

constexpr uint8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The bitmap header stores sizes in 32 bits; a decoded image is held in
// memory, so it is also kept below 1 GiB.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;

// Everything the decoding touches, kept out of the frame that calls setjmp.
struct PngDecode {
	BPositionIO* stream = nullptr;
	png_structp png = nullptr;
	png_infop info = nullptr;
	uint8* bytes = nullptr;       // header + pixels, malloc'd
	png_bytep* rows = nullptr;    // malloc'd
	size_t size = 0;
	uint32 width = 0;
	uint32 height = 0;
	char message[160] = "";
};

void ReadData(png_structp png, png_bytep data, size_t length)
{
	auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
	ssize_t got = decode->stream->Read(data, length);
	// png_error does not return, so the cast in the next test never sees a negative count.
	if (got < 0)
		png_error(png, "cannot read the file");
	if (size_t(got) != length)
		png_error(png, "the file ends too soon");
}

// libpng requires that this handler not return. The text is copied into decode first, cut to 159
// characters if longer, so that it outlasts the jump.
void OnError(png_structp png, png_const_charp message)
{
	auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
	snprintf(decode->message, sizeof(decode->message), "%s", message);
	longjmp(png_jmpbuf(png), 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void OnWarning(png_structp, png_const_charp)
{
}

// libpng reports errors by longjmp: no object with a destructor lives in this
// frame, and everything it allocates hangs off decode for the caller to free.
bool Decode(PngDecode* decode)
{
	png_structp png = decode->png;
	png_infop info = decode->info;
	if (setjmp(png_jmpbuf(png)))
		return false;

	png_set_read_fn(png, decode, ReadData);
	png_read_info(png, info);
	png_uint_32 width;
	png_uint_32 height;
	int depth;
	int colorType;
	png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
	// Widened before multiplying: 32768 x 32768 x 4 would wrap to 0 in 32 bits. 16384 x 16384
	// comes to exactly 1 GiB and still passes.
	uint64_t pixelBytes = uint64_t(width) * height * 4;
	if (width == 0 || height == 0 || pixelBytes > kMaxPixelBytes) {
		snprintf(decode->message, sizeof(decode->message), "a %ux%u image is too large",
			unsigned(width), unsigned(height));
		return false;
	}

	// The transformations must be requested before png_read_update_info, which works out the
	// resulting row size. The filler applies only where no alpha exists after expansion, so alpha
	// from the file or from tRNS is kept.
	png_set_expand(png);
	png_set_scale_16(png);
	png_set_gray_to_rgb(png);
	png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	png_set_bgr(png);
	png_set_interlace_handling(png);
	png_read_update_info(png, info);
	// The buffer and row pointers below assume 4 bytes per pixel; any other layout would make
	// libpng write outside its row.
	if (png_get_rowbytes(png, info) != size_t(width) * 4) {
		snprintf(decode->message, sizeof(decode->message), "unexpected PNG row layout");
		return false;
	}

	decode->width = width;
	decode->height = height;
	decode->size = kBitmapHeaderSize + size_t(pixelBytes);
	decode->bytes = static_cast<uint8*>(malloc(decode->size));
	decode->rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
	if (decode->bytes == nullptr || decode->rows == nullptr) {
		snprintf(decode->message, sizeof(decode->message), "out of memory");
		return false;
	}
	// The rows lie back to back behind the header: at width 10, row 2 starts 80 bytes after it.
	for (png_uint_32 y = 0; y < height; y++)
		decode->rows[y] = decode->bytes + kBitmapHeaderSize + size_t(y) * width * 4;
	png_read_image(png, decode->rows);
	return true;
}

// A memory stream that owns the bytes it reads.
struct OwnedBytes {
	std::unique_ptr<uint8, decltype(&free)> bytes;
};

// OwnedBytes is the first base, so it is destroyed last and the bytes outlive the BMemoryIO that
// reads them.
class OwnedMemoryIO : private OwnedBytes, public BMemoryIO {
public:
	OwnedMemoryIO(uint8* bytes, size_t size)
		:
		OwnedBytes{std::unique_ptr<uint8, decltype(&free)>(bytes, &free)},
		BMemoryIO(static_cast<const void*>(bytes), size)
	{
	}
};

}  // namespace

bool IsPngStream(BPositionIO* stream)
{
	uint8 signature[sizeof(kPngSignature)];
	if (stream->Seek(0, SEEK_SET) != 0)
		return false;
	ssize_t got = stream->Read(signature, sizeof(signature));
	// Rewinds before judging, so the position is restored for a mismatch too. A stream shorter
	// than 8 bytes is simply not a PNG.
	stream->Seek(0, SEEK_SET);
	return got == ssize_t(sizeof(signature))
		&& memcmp(signature, kPngSignature, sizeof(signature)) == 0;
}

std::unique_ptr<BPositionIO> ReadPngAsBitmap(BPositionIO* stream, std::string* error)
{
	PngDecode decode;
	decode.stream = stream;
	decode.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, OnError, OnWarning);
	if (decode.png != nullptr)
		decode.info = png_create_info_struct(decode.png);
	bool decoded = false;
	if (decode.info != nullptr && stream->Seek(0, SEEK_SET) == 0)
		decoded = Decode(&decode);
	else
		snprintf(decode.message, sizeof(decode.message), "cannot start the PNG decoder");
	png_destroy_read_struct(decode.png != nullptr ? &decode.png : nullptr,
		decode.info != nullptr ? &decode.info : nullptr, nullptr);
	// The row pointers are needed only while decoding; the pixel block is freed here only on
	// failure, as the returned stream owns it otherwise.
	free(decode.rows);
	if (!decoded) {
		free(decode.bytes);
		*error = std::string("cannot read PNG: ") + decode.message;
		return nullptr;
	}

	EncodeBitmapHeader(MakeBitmapHeader(decode.width, decode.height), decode.bytes);
	return std::make_unique<OwnedMemoryIO>(decode.bytes, decode.size);
}
