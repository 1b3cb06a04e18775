/*
 * Makes and reads PNG files and bitmap streams in memory, with libpng as the independent judge of
 * the add-on's work. PNG bytes pass through callbacks that append to or copy from a vector. A PNG
 * is read twice, first for its header values and then for its pixels as BGRA. BitmapOfBgra turns
 * those pixels into the layout MakeBitmap writes, so tests can compare whole streams.
 */
#include "PngTestSupport.h"

#include <bit>

namespace {

void Append(png_structp png, png_bytep data, size_t length)
{
	auto* bytes = static_cast<std::vector<uint8>*>(png_get_io_ptr(png));
	bytes->insert(bytes->end(), data, data + length);
}

struct MemoryReader {
	const std::vector<uint8>* bytes;
	size_t at = 0;
};

void ReadMemory(png_structp png, png_bytep data, size_t length)
{
	auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
	// png_error does not return: it jumps to the setjmp in ReadPngWithLibpng, so the copy below
	// never runs past the end.
	if (reader->at + length > reader->bytes->size())
		png_error(png, "short");
	std::copy(reader->bytes->begin() + long(reader->at),
		reader->bytes->begin() + long(reader->at + length), data);
	reader->at += length;
}

void PutBig(std::vector<uint8>* bytes, uint32 value)
{
	// Most significant byte first: 12 becomes 0, 0, 0, 12.
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes->push_back(uint8(value >> shift));
}

}  // namespace

std::vector<uint8> WritePngWithLibpng(const PngPicture& picture)
{
	std::vector<uint8> bytes;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng errors during the calls below land here, and the caller gets an empty vector, not
	// half a file.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return {};
	}
	png_set_write_fn(png, &bytes, Append, nullptr);
	png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colorType,
		picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	if (!picture.palette.empty())
		png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
	if (!picture.transparency.empty()) {
		png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()),
			nullptr);
	}
	png_write_info(png, info);
	// The row length comes from the samples, which must be equal rows without padding. The height
	// must not be 0.
	size_t rowBytes = picture.samples.size() / picture.height;
	std::vector<png_bytep> rows;
	for (uint32 y = 0; y < picture.height; y++)
		rows.push_back(const_cast<png_bytep>(picture.samples.data() + y * rowBytes));
	// Writes all the passes itself when the picture is interlaced.
	png_write_image(png, rows.data());
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return bytes;
}

std::vector<uint8> MakeBitmap(uint32 width, uint32 height, const std::vector<Rgba>& pixels,
	uint32 colorSpace)
{
	std::vector<uint8> bytes;
	PutBig(&bytes, FourCC("bits"));
	PutBig(&bytes, 0);
	PutBig(&bytes, 0);
	// Edges are inclusive and stored as float bits: width 3 gives 2.0, or 0x40000000. The sizes
	// come from width and height, not from the pixels given, so a test can make a header that
	// claims more than follows.
	PutBig(&bytes, std::bit_cast<uint32>(float(width) - 1));
	PutBig(&bytes, std::bit_cast<uint32>(float(height) - 1));
	PutBig(&bytes, 4 * width);
	PutBig(&bytes, colorSpace);
	PutBig(&bytes, 4 * width * height);
	for (const Rgba& pixel : pixels) {
		bytes.push_back(pixel.blue);
		bytes.push_back(pixel.green);
		bytes.push_back(pixel.red);
		bytes.push_back(pixel.alpha);
	}
	return bytes;
}

std::vector<uint8> BitmapOfBgra(uint32 width, uint32 height, const std::vector<uint8>& bgra)
{
	std::vector<Rgba> pixels;
	for (size_t i = 0; i + 3 < bgra.size(); i += 4)
		pixels.push_back({bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]});
	return MakeBitmap(width, height, pixels);
}

PngRead ReadPngWithLibpng(const std::vector<uint8>& bytes)
{
	PngRead result;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	MemoryReader reader{&bytes};
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, nullptr);
		return PngRead{};
	}
	png_set_read_fn(png, &reader, ReadMemory);
	png_read_info(png, info);
	// These must come from the low-level reader, since the simplified one below converts
	// everything to BGRA and no longer shows how the file was stored.
	result.width = png_get_image_width(png, info);
	result.height = png_get_image_height(png, info);
	result.colorType = png_get_color_type(png, info);
	result.depth = png_get_bit_depth(png, info);
	result.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
	png_destroy_read_struct(&png, &info, nullptr);

	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	// On failure the header values are still returned, but ok stays false.
	if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
		return result;
	image.format = PNG_FORMAT_BGRA;
	result.bgra.resize(PNG_IMAGE_SIZE(image));
	// A row stride of 0 means rows without padding, which is what BitmapOfBgra expects.
	result.ok = png_image_finish_read(&image, nullptr, result.bgra.data(), 0, nullptr) != 0;
	png_image_free(&image);
	return result;
}
