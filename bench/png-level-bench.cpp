// The PNG add-on's writer at its default beside the writer as it was
// (libpng with zlib's level 1 and its default strategy, memory level 9,
// 256 KiB IDAT chunks) and that writer at zlib's level 6, in one process
// on the same bitmaps: all take the colour census and pack the rows the
// same way, so the times differ by the compression alone. Every file the
// add-on writes is read back with libpng's simplified reader and compared
// with the bitmap; the exit status is 1 when one differs.
//
// usage: png-level-bench [-r RUNS] [-l] [-b] FILE.png...
//   -r RUNS  best of RUNS (5)
//   -l       also the add-on at every setting 0..9
//   -b       the files are one batch (icons): one line for their sums
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <png.h>
#include <string>
#include <vector>

#include "BitmapHeader.h"
#include "BitmapToPng.h"
#include "ColorCensus.h"
#include "DataIO.h"
#include "GraphicsDefs.h"
#include "PngRowPacker.h"

namespace {

struct Picture {
	std::string name;
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint8> bits;  // the bitmap stream, B_RGBA32
};

bool ReadPicture(const char* path, Picture* picture)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path))
		return false;
	image.format = PNG_FORMAT_BGRA;
	std::vector<uint8> bgra(PNG_IMAGE_SIZE(image));
	bool ok = png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr) != 0;
	picture->width = image.width;
	picture->height = image.height;
	png_image_free(&image);
	if (!ok)
		return false;
	const char* slash = strrchr(path, '/');
	picture->name = slash != nullptr ? slash + 1 : path;
	BMallocIO stream;
	BitmapHeader header{};
	header.magic = B_TRANSLATOR_BITMAP;
	header.right = float(image.width) - 1;
	header.bottom = float(image.height) - 1;
	header.rowBytes = image.width * 4;
	header.colorSpace = B_RGBA32;
	header.dataSize = header.rowBytes * image.height;
	WriteBitmapHeader(&stream, header);
	stream.Write(bgra.data(), bgra.size());
	const uint8* bytes = static_cast<const uint8*>(stream.Buffer());
	picture->bits.assign(bytes, bytes + stream.BufferLength());
	return true;
}

void WriteToVector(png_structp png, png_bytep data, size_t length)
{
	auto* out = static_cast<std::vector<uint8>*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp)
{
}

// The writer as it was: libpng filters (its default choice) and zlib
// compresses at level.
std::vector<uint8> WriteWithZlib(const Picture& picture, int level)
{
	const uint8* pixels = picture.bits.data() + kBitmapHeaderSize;
	size_t rowBytes = size_t(picture.width) * 4;
	ColorCensus census(false);
	for (uint32 y = 0; y < picture.height && !census.Settled(); y++)
		census.Add(pixels + y * rowBytes, picture.width);
	PngLayout layout = census.Choose();
	std::vector<uint8> packed(PngRowBytes(layout, picture.width));
	std::vector<uint8> out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return {};
	}
	png_set_write_fn(png, &out, WriteToVector, NoFlush);
	png_set_IHDR(png, info, picture.width, picture.height, layout.bitDepth, layout.colorType,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (layout.colorType == kPngPalette) {
		png_color palette[256];
		png_byte alpha[256];
		for (size_t i = 0; i < layout.palette.size(); i++) {
			uint32 color = layout.palette[i];
			palette[i] = {png_byte(color >> 16), png_byte(color >> 8), png_byte(color)};
			alpha[i] = png_byte(color >> 24);
		}
		png_set_PLTE(png, info, palette, int(layout.palette.size()));
		if (layout.transparentCount > 0)
			png_set_tRNS(png, info, alpha, int(layout.transparentCount), nullptr);
	}
	png_set_compression_level(png, level);
	png_set_compression_mem_level(png, 9);
	png_set_compression_buffer_size(png, 256 * 1024);
	png_write_info(png, info);
	for (uint32 y = 0; y < picture.height; y++) {
		PackPngRow(layout, census.Table(), false, pixels + y * rowBytes, picture.width,
			packed.data());
		png_write_row(png, packed.data());
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return out;
}

// The add-on's writer at a compression setting.
std::vector<uint8> WriteWithAddOn(const Picture& picture, int32 setting)
{
	BMemoryIO in(picture.bits.data(), picture.bits.size());
	BMallocIO out;
	BMessage settings;
	settings.AddInt32("compression", setting);
	if (WritePNG(&in, &out, &settings) != B_OK)
		return {};
	const uint8* bytes = static_cast<const uint8*>(out.Buffer());
	return std::vector<uint8>(bytes, bytes + out.BufferLength());
}

bool SamePixels(const std::vector<uint8>& png, const Picture& picture)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
		return false;
	image.format = PNG_FORMAT_BGRA;
	std::vector<uint8> bgra(PNG_IMAGE_SIZE(image));
	bool ok = png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr) != 0;
	png_image_free(&image);
	return ok && bgra.size() + kBitmapHeaderSize == picture.bits.size()
		&& memcmp(bgra.data(), picture.bits.data() + kBitmapHeaderSize, bgra.size()) == 0;
}

// Best of runs, in milliseconds, of work over every picture.
double BestMs(int runs, const std::function<void()>& work)
{
	double best = 1e30;
	for (int run = 0; run < runs; run++) {
		auto start = std::chrono::steady_clock::now();
		work();
		std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
		best = took.count() < best ? took.count() : best;
	}
	return best;
}

}  // namespace

int main(int argc, char** argv)
{
	int runs = 5;
	bool levels = false;
	bool batch = false;
	std::vector<Picture> pictures;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
			runs = atoi(argv[++i]);
		} else if (strcmp(argv[i], "-l") == 0) {
			levels = true;
		} else if (strcmp(argv[i], "-b") == 0) {
			batch = true;
		} else {
			Picture picture;
			if (!ReadPicture(argv[i], &picture)) {
				fprintf(stderr, "png-level-bench: %s: cannot be read as PNG\n", argv[i]);
				return 1;
			}
			pictures.push_back(std::move(picture));
		}
	}
	if (pictures.empty()) {
		fprintf(stderr, "usage: png-level-bench [-r RUNS] [-l] [-b] FILE.png...\n");
		return 2;
	}

	std::vector<std::vector<Picture>> groups;
	if (batch) {
		groups.push_back(std::move(pictures));
		groups.back().front().name = std::to_string(groups.back().size()) + " files";
	} else {
		for (Picture& picture : pictures)
			groups.push_back({std::move(picture)});
	}
	printf("%-22s %10s %10s %10s %7s %9s %9s %9s %7s %s\n", "file", "zlib 1 B", "zlib 6 B",
		"transkit B", "/zlib 6", "zlib 1 ms", "zlib 6 ms", "transkit", "/zlib 1", "pixels");
	bool allSame = true;
	for (const std::vector<Picture>& group : groups) {
		size_t sizes[3] = {};
		bool same = true;
		for (const Picture& picture : group) {
			sizes[0] += WriteWithZlib(picture, 1).size();
			sizes[1] += WriteWithZlib(picture, 6).size();
			std::vector<uint8> ours = WriteWithAddOn(picture, 1);
			sizes[2] += ours.size();
			same = same && SamePixels(ours, picture);
		}
		allSame = allSame && same;
		double zlib1 = BestMs(runs, [&] {
			for (const Picture& picture : group)
				WriteWithZlib(picture, 1);
		});
		double zlib6 = BestMs(runs, [&] {
			for (const Picture& picture : group)
				WriteWithZlib(picture, 6);
		});
		double ours = BestMs(runs, [&] {
			for (const Picture& picture : group)
				WriteWithAddOn(picture, 1);
		});
		printf("%-22s %10zu %10zu %10zu %7.3f %9.2f %9.2f %9.2f %7.2f %s\n",
			group.front().name.c_str(), sizes[0], sizes[1], sizes[2],
			double(sizes[2]) / double(sizes[1]), zlib1, zlib6, ours, ours / zlib1,
			same ? "same" : "DIFFER");
		if (!levels)
			continue;
		for (int32 setting = 0; setting <= 9; setting++) {
			size_t size = 0;
			for (const Picture& picture : group)
				size += WriteWithAddOn(picture, setting).size();
			double ms = BestMs(runs, [&] {
				for (const Picture& picture : group)
					WriteWithAddOn(picture, setting);
			});
			printf("  compression=%d %10zu bytes %7.3f x zlib 6 %9.2f ms %6.2f x zlib 1\n", setting,
				size, double(size) / double(sizes[1]), ms, ms / zlib1);
		}
	}
	return allSame ? 0 : 1;
}
