// gif_encode_bench make-input BASE WIDTH HEIGHT
//     writes BASE.bits and BASE.rgba (the same pixels as raw RGBA for peers):
//     a photo-like picture, smooth gradients with deterministic noise.
// gif_encode_bench time FILE.bits
//     times BitmapToGif on the file held in memory (best of three runs) with
//     the web-safe, optimized and dithered settings, giflib's own
//     EGifPutLine for the web-safe index rows and our LZW encoder on the same
//     rows (its file compared with giflib's), and prints the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "BitmapToGif.h"
#include "ByteOrder.h"
#include "ColorMapper.h"
#include "GifWriter.h"
#include "WebSafePalette.h"

namespace {

// Counts what is written and keeps nothing.
class NullIO : public BPositionIO {
public:
	// Reading is refused because the bytes are never stored; the object can serve only as a
	// destination.
	ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
	ssize_t WriteAt(off_t position, const void*, size_t size) override
	{
		// The size is the furthest end reached, so rewriting earlier bytes leaves it alone. With
		// fSize at 100, 4 bytes at position 10 change nothing, while 20 bytes at 90 raise it to
		// 110.
		if (off_t(position + size) > fSize)
			fSize = off_t(position + size);
		return ssize_t(size);
	}
	off_t Seek(off_t position, uint32 mode) override
	{
		// Every mode other than SEEK_SET and SEEK_CUR counts from the end. Seeking moves only
		// fPosition; fSize grows when something is written there.
		fPosition = mode == SEEK_SET ? position
			: mode == SEEK_CUR       ? fPosition + position
									 : fSize + position;
		return fPosition;
	}
	off_t Position() const override { return fPosition; }
	ssize_t Write(const void* buffer, size_t size) override
	{
		WriteAt(fPosition, buffer, size);
		fPosition += off_t(size);
		return ssize_t(size);
	}
	off_t Size() const { return fSize; }

private:
	off_t fPosition = 0;
	off_t fSize = 0;
};

void PutWord(FILE* file, uint32 value)
{
	value = B_HOST_TO_BENDIAN_INT32(value);
	fwrite(&value, 4, 1, file);
}

void PutFloat(FILE* file, float value)
{
	uint32 word;
	// Copies the bit pattern, so PutWord can swap the float's bytes as an integer; a cast would
	// convert the number instead.
	memcpy(&word, &value, 4);
	PutWord(file, word);
}

int MakeInput(const std::string& base, uint32 width, uint32 height)
{
	FILE* bits = fopen((base + ".bits").c_str(), "wb");
	FILE* rgba = fopen((base + ".rgba").c_str(), "wb");
	if (bits == nullptr || rgba == nullptr)
		return 1;
	// The header is eight big-endian words, 32 bytes in all: this word, four floats for the
	// bounds, then row bytes, colour space and data size. Time relies on this layout, taking the
	// row bytes at offset 20 (4 + 4 * 4) and the pixels from offset 32.
	PutWord(bits, 0x62697473);
	PutFloat(bits, 0);
	PutFloat(bits, 0);
	// The bounds are inclusive, so a width of 640 is stored as 639.
	PutFloat(bits, float(width - 1));
	PutFloat(bits, float(height - 1));
	PutWord(bits, 4 * width);
	PutWord(bits, 0x2008);
	PutWord(bits, 4 * width * height);
	uint32 seed = 12345;
	// A xorshift generator with a fixed, non-zero start: the same arguments give the same picture
	// each time, and a state of zero would stay zero for good. The remainder 0 to 24 less 12 gives
	// -12 to 12. The three colour channels draw from one sequence, so the order of the calls is
	// part of the output.
	auto noise = [&seed]() {
		seed ^= seed << 13;
		seed ^= seed >> 17;
		seed ^= seed << 5;
		return int(seed % 25) - 12;
	};
	std::vector<uint8> bitsRow(size_t(width) * 4);
	std::vector<uint8> rgbaRow(size_t(width) * 4);
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			// Noise can push a ramp past either end: 0 - 12 would wrap to 244 in a uint8, a bright
			// speck in a dark area.
			auto clamp = [](int v) { return uint8(v < 0 ? 0 : v > 255 ? 255 : v); };
			uint8 red = clamp(int(x * 255 / width) + noise());
			uint8 green = clamp(int(y * 255 / height) + noise());
			// A diagonal ramp squeezed to half range and lifted by 64. For width 512 and x = y =
			// 256: 256 * 255 / 512 = 127, halved 63, plus 64 gives 127 before noise.
			uint8 blue = clamp(int(((x + y) / 2) * 255 / width) / 2 + 64 + noise());
			uint8 alpha = 255;
			uint8* b = &bitsRow[x * 4];
			b[0] = blue, b[1] = green, b[2] = red, b[3] = alpha;
			uint8* r = &rgbaRow[x * 4];
			r[0] = red, r[1] = green, r[2] = blue, r[3] = alpha;
		}
		fwrite(bitsRow.data(), 1, bitsRow.size(), bits);
		fwrite(rgbaRow.data(), 1, rgbaRow.size(), rgba);
	}
	fclose(bits);
	fclose(rgba);
	return 0;
}

double BestOfThree(const std::function<void()>& run)
{
	// Larger than any real run, so the first measurement replaces it. Keeping the minimum discards
	// runs slowed by other work on the machine.
	double best = 1e30;
	for (int i = 0; i < 3; i++) {
		auto start = std::chrono::steady_clock::now();
		run();
		std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
		best = std::min(best, spent.count());
	}
	return best;
}

// Reporting the full length tells giflib that the write succeeded; a smaller count would make it
// fail.
int WriteNothing(GifFileType*, const GifByteType*, int length)
{
	return length;
}

int Time(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return 1;
	std::vector<uint8> input;
	uint8 buffer[1 << 16];
	for (size_t got; (got = fread(buffer, 1, sizeof(buffer), file)) > 0;)
		input.insert(input.end(), buffer, buffer + got);
	fclose(file);
	uint32 word;
	memcpy(&word, &input[20], 4);
	uint32 width = B_BENDIAN_TO_HOST_INT32(word) / 4;
	// The height comes from the length of the data, not from the bounds in the header.
	uint32 height = uint32((input.size() - 32) / (size_t(width) * 4));

	auto encode = [&](int32 palette, bool dither) {
		BMessage extension;
		extension.AddInt32("palette", palette);
		extension.AddInt32("transparency", 0);
		extension.AddBool("dither", dither);
		// Source and destination are made anew in each run, so each encode starts at position 0. A
		// failed encode aborts, as its short time would otherwise win as the best.
		return BestOfThree([&] {
			BMemoryIO source(static_cast<const void*>(input.data()), input.size());
			NullIO destination;
			if (BitmapToGif(&source, &destination, &extension) != B_OK)
				abort();
		});
	};
	double webSafe = encode(0, false);
	double optimized = encode(2, false);
	double dithered = encode(0, true);

	// giflib alone: the web-safe index rows computed beforehand.
	std::vector<uint8> indices(size_t(width) * height);
	for (size_t i = 0; i < indices.size(); i++) {
		const uint8* pixel = &input[32 + i * 4];
		// Pixels are stored blue, green, red, so the offsets are passed in reverse to give red,
		// green, blue.
		indices[i] = kWebSafeIndexMap[ColorAddress(pixel[2], pixel[1], pixel[0])];
	}
	// giflib wants a power of two for the colour count; the entries after the web-safe colours
	// stay zero.
	ColorMapObject* map = GifMakeMapObject(256, nullptr);
	for (int i = 0; i < kWebSafeColorCount; i++)
		map->Colors[i]
			= GifColorType{kWebSafeColors[i].red, kWebSafeColors[i].green, kWebSafeColors[i].blue};
	// The rows are not const because EGifPutLine takes a writable pointer.
	auto giflibAlone = [&](std::vector<uint8>& rows) {
		return BestOfThree([&] {
			int error;
			GifFileType* gif = EGifOpen(nullptr, WriteNothing, &error);
			EGifSetGifVersion(gif, true);
			EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map);
			EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr);
			for (uint32 y = 0; y < height; y++)
				EGifPutLine(gif, &rows[size_t(y) * width], int(width));
			EGifCloseFile(gif, &error);
		});
	};
	double giflib = giflibAlone(indices);

	// Our LZW encoder alone on the same rows, through GifWriter as the
	// encoder writes them; its file must be giflib's byte for byte.
	auto oursAlone = [&](std::vector<uint8>& rows, BMallocIO* keep) {
		return BestOfThree([&] {
			BMallocIO file;
			GifWriter writer;
			writer.Open(&file);
			GifFileType* gif = writer.Handle();
			EGifSetGifVersion(gif, true);
			EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map);
			EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr);
			writer.StartImageData();
			for (uint32 y = 0; y < height; y++)
				writer.PutLine(&rows[size_t(y) * width], width);
			writer.Close();
			if (keep != nullptr) {
				// Empties what the previous run left, so the buffer ends up holding the last run's
				// file alone.
				keep->SetSize(0);
				keep->WriteAt(0, file.Buffer(), file.BufferLength());
			}
		});
	};
	BMallocIO ourFile;
	double ours = oursAlone(indices, &ourFile);
	bool identical = false;
	{
		// Same writer and same descriptors as oursAlone, but the rows go through EGifPutLine, so a
		// difference in bytes points to the LZW coding.
		BMallocIO theirFile;
		GifWriter writer;
		writer.Open(&theirFile);
		GifFileType* gif = writer.Handle();
		EGifSetGifVersion(gif, true);
		EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map);
		EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr);
		for (uint32 y = 0; y < height; y++)
			EGifPutLine(gif, &indices[size_t(y) * width], int(width));
		writer.Close();
		// The lengths are compared first, which keeps memcmp inside both buffers.
		identical = theirFile.BufferLength() == ourFile.BufferLength()
			&& memcmp(theirFile.Buffer(), ourFile.Buffer(), ourFile.BufferLength()) == 0;
	}

	// The dithered rows are noisier and cost LZW more: giflib alone on them
	// (read back from the encoder's own output) is their floor.
	BMallocIO ditheredFile;
	{
		BMessage extension;
		extension.AddInt32("transparency", 0);
		extension.AddBool("dither", true);
		BMemoryIO source(static_cast<const void*>(input.data()), input.size());
		BitmapToGif(&source, &ditheredFile, &extension);
	}
	std::vector<uint8> ditheredRows;
	{
		struct Input {
			const uint8* data;
			size_t size;
			size_t position;
		} in{static_cast<const uint8*>(ditheredFile.Buffer()), ditheredFile.BufferLength(), 0};
		int error;
		GifFileType* gif = DGifOpen(
			&in,
			[](GifFileType* g, GifByteType* buffer, int length) {
				// The lambda captures nothing, as it must to convert to giflib's function pointer;
				// its state arrives through UserData.
				auto* source = static_cast<Input*>(g->UserData);
				// Limits the copy to the bytes left; at the end it returns 0, which giflib sees as
				// a short read.
				size_t count = std::min(size_t(length), source->size - source->position);
				memcpy(buffer, source->data + source->position, count);
				source->position += count;
				return int(count);
			},
			&error);
		if (gif == nullptr || DGifSlurp(gif) != GIF_OK)
			abort();
		// The raster belongs to gif and is freed by DGifCloseFile, so it is copied out first.
		ditheredRows.assign(gif->SavedImages[0].RasterBits,
			gif->SavedImages[0].RasterBits + size_t(width) * height);
		DGifCloseFile(gif, &error);
	}
	double giflibDithered = giflibAlone(ditheredRows);
	// Each timing run used this map, so it can be freed only after the last giflibAlone call.
	GifFreeMapObject(map);

	// Dithered against plain for every palette of the mapping kernels (Best
	// dithers in libimagequant, bench-best.sh).
	struct PaletteRatio {
		// A time of 0 means not measured yet; the loop below fills those in and reuses the three
		// encodes already timed.
		const char* name;
		int32 palette;
		double plain;
		double dithered;
	} palettes[] = {{"web-safe", 0, webSafe, dithered}, {"greyscale", 1, 0, 0},
		{"optimized", 2, optimized, 0}, {"system", 3, 0, 0}};
	for (PaletteRatio& ratio : palettes) {
		if (ratio.plain == 0)
			ratio.plain = encode(ratio.palette, false);
		if (ratio.dithered == 0)
			ratio.dithered = encode(ratio.palette, true);
	}

	printf("%ux%u in memory, best of three:\n", unsigned(width), unsigned(height));
	printf("  giflib EGifPutLine alone   %7.3f s\n", giflib);
	printf("  our LZW encoder alone      %7.3f s   %.2fx giflib, bytes %s\n", ours, ours / giflib,
		identical ? "identical" : "DIFFER");
	printf("  web-safe encode vs giflib  %.2fx (goal <= 0.7)\n", webSafe / giflib);
	printf("  web-safe encode            %7.3f s   %.2fx giflib (goal <= 1.3)\n", webSafe,
		webSafe / giflib);
	printf("  optimized encode           %7.3f s   %.2fx web-safe (goal <= 1.5)\n", optimized,
		optimized / webSafe);
	printf("  dithered web-safe encode   %7.3f s   %.2fx undithered (goal <= 1.5)\n", dithered,
		dithered / webSafe);
	// Subtracting giflib's time on the same rows leaves the mapping and reading. With 1.0 s
	// dithered, 0.6 s giflib on those rows, 0.7 s web-safe and 0.5 s giflib: 0.4 - 0.2 adds 0.2 s,
	// a ratio of 2.00x.
	printf("  giflib alone, dithered rows %6.3f s   dithering itself adds %.3f s (%.2fx the\n"
		   "                                         undithered mapping and reading)\n",
		giflibDithered, (dithered - giflibDithered) - (webSafe - giflib),
		(dithered - giflibDithered) / (webSafe - giflib));
	printf("  dithered against plain, each palette (goal <= 1.5):\n");
	for (const PaletteRatio& ratio : palettes) {
		printf("    %-10s %7.3f s plain %7.3f s dithered   %.2fx\n", ratio.name, ratio.plain,
			ratio.dithered, ratio.dithered / ratio.plain);
	}
	return 0;
}

}  // namespace

int main(int argc, char** argv)
{
	// The encoder reads the user's settings file: keep it out.
	setenv("XDG_CONFIG_HOME", "/nonexistent-transkit-bench", 1);
	if (argc == 5 && strcmp(argv[1], "make-input") == 0)
		return MakeInput(argv[2], uint32(atoi(argv[3])), uint32(atoi(argv[4])));
	if (argc == 3 && strcmp(argv[1], "time") == 0)
		return Time(argv[2]);
	// Reached when the command or its argument count does not match; status 2 sets this apart from
	// the 1 returned when a file cannot be opened.
	fprintf(stderr, "usage: gif_encode_bench make-input BASE WIDTH HEIGHT | time FILE.bits\n");
	return 2;
}
