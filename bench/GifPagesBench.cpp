// gif_pages_bench [SIDE] [RUNS]
//     Decodes one SIDE x SIDE photo-like GIF (default 8192, made in memory
//     with giflib) RUNS times (default 9) with each way the decoder can have
//     the canvas's pages (GifPixelBuffer.h), runs interleaved, against
//     giflib's own line-by-line decode (DGifGetLine into a raster of the
//     image, as DGifSlurp keeps it). Prints minimum and median seconds of
//     each, the spread (median / minimum) and the median against giflib's.
//     Goals: the default within 1.1 x giflib's median, its median within
//     10 % of its minimum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "DataIO.h"
#include "GifPixelBuffer.h"
#include "GifToBitmap.h"

namespace {

// Takes what is written and keeps nothing.
class NullIO : public BPositionIO {
public:
	ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
	ssize_t WriteAt(off_t position, const void*, size_t size) override
	{
		// The end only moves forward, so rewriting earlier bytes does not shrink the stream.
		fEnd = std::max(fEnd, position + off_t(size));
		return ssize_t(size);
	}
	// Any mode other than SEEK_SET and SEEK_CUR counts from fEnd.
	off_t Seek(off_t position, uint32 mode) override
	{
		fPosition = mode == SEEK_SET ? position
			: mode == SEEK_CUR       ? fPosition + position
									 : fEnd + position;
		return fPosition;
	}
	off_t Position() const override { return fPosition; }
	ssize_t Write(const void* buffer, size_t size) override
	{
		ssize_t written = WriteAt(fPosition, buffer, size);
		fPosition += written;
		return written;
	}

private:
	off_t fPosition = 0;
	off_t fEnd = 0;
};

// Smooth bands with a little deterministic noise, as LZW finds a photograph.
uint8 Pixel(uint32 x, uint32 y)
{
	// The noise is a hash of the coordinates, not a running generator, so a pixel's value does not
	// depend on the order in which pixels are made.
	uint32 h = (x * 73856093u) ^ (y * 19349663u);
	h ^= h >> 13;
	h *= 0x5bd1e995u;
	h ^= h >> 15;
	// The high four bits are the band, the low four the noise. At x = 300, y = 0 the band is 300 /
	// 16 = 18 (0x12), masked to 0x10, so the pixel lies in 0x10 to 0x1F.
	return uint8(((x / 16 + y / 24) & 0xF0) | (h & 0x0F));
}

// giflib's output callback: UserData is the vector that MakeGif handed to EGifOpen.
int Append(GifFileType* gif, const GifByteType* bytes, int length)
{
	auto* out = static_cast<std::vector<uint8>*>(gif->UserData);
	out->insert(out->end(), bytes, bytes + length);
	return length;
}

std::vector<uint8> MakeGif(int side)
{
	std::vector<uint8> bytes;
	int error = 0;
	GifFileType* gif = EGifOpen(&bytes, Append, &error);
	GifColorType colors[256];
	for (int i = 0; i < 256; i++)
		colors[i] = GifColorType{uint8(i), uint8((i * 7) & 255), uint8(255 - i)};
	ColorMapObject* map = GifMakeMapObject(256, colors);
	EGifPutScreenDesc(gif, side, side, 8, 0, map);
	EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr);
	std::vector<GifPixelType> row(static_cast<size_t>(side));
	for (int y = 0; y < side; y++) {
		for (int x = 0; x < side; x++)
			row[size_t(x)] = Pixel(uint32(x), uint32(y));
		EGifPutLine(gif, row.data(), side);
	}
	// Closing writes the GIF's trailer through Append, so bytes is complete only after this call.
	EGifCloseFile(gif, &error);
	GifFreeMapObject(map);
	return bytes;
}

// Borrows the vector, which must outlive the decode. The offset counts the bytes already handed
// out.
struct Reader {
	const std::vector<uint8>* bytes;
	size_t at = 0;
};

// Near the end it returns fewer bytes than asked, then 0. The offset never passes the vector's
// size, so the subtraction cannot wrap.
int ReadMemory(GifFileType* gif, GifByteType* buffer, int length)
{
	auto* reader = static_cast<Reader*>(gif->UserData);
	size_t count = std::min(size_t(length), reader->bytes->size() - reader->at);
	memcpy(buffer, reader->bytes->data() + reader->at, count);
	reader->at += count;
	return int(count);
}

// Handles image records only: any other record, an extension for instance, makes it return false.
// MakeGif writes none.
bool GiflibLineByLine(const std::vector<uint8>& bytes)
{
	Reader reader{&bytes};
	int error = 0;
	GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
	GifRecordType type;
	bool ok = gif != nullptr;
	while (ok && DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
		if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) {
			ok = false;
			break;
		}
		size_t width = size_t(gif->Image.Width);
		size_t height = size_t(gif->Image.Height);
		// The raster is allocated afresh and not cleared, so its memory is first written by
		// DGifGetLine and that cost falls inside the timed run.
		auto* raster = static_cast<GifPixelType*>(malloc(width * height));
		// The first row that fails ends the loop, and the raster is still freed below.
		for (size_t y = 0; ok && y < height; y++)
			ok = DGifGetLine(gif, raster + y * width, int(width)) == GIF_OK;
		free(raster);
	}
	if (gif != nullptr)
		DGifCloseFile(gif, &error);
	return ok;
}

// The policy is set on each call because main alternates between policies from one call to the
// next.
bool Transkit(const std::vector<uint8>& bytes, GifPagePolicy policy)
{
	SetGifPagePolicy(policy);
	BMemoryIO source(bytes.data(), bytes.size());
	NullIO destination;
	return GifToBitmap(&source, &destination) == B_OK;
}

// One line of the printed table. Each round of main adds one entry to its seconds.
struct Method {
	const char* name;
	std::function<bool()> run;
	std::vector<double> seconds;
};

// Sorts its own copy, so the caller's order stays. Of an even count it takes the upper middle: the
// third smallest of four. The list must not be empty, which main ensures by refusing fewer than
// one run.
double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
	int side = argc > 1 ? atoi(argv[1]) : 8192;
	int runs = argc > 2 ? atoi(argv[2]) : 9;
	// Text that is not a number becomes 0 in atoi and ends here too. At the largest side the pixel
	// count, 268435456, still fits an int.
	if (side < 16 || side > 16384 || runs < 1) {
		fprintf(stderr, "usage: gif_pages_bench [SIDE 16..16384] [RUNS]\n");
		return 2;
	}
	fprintf(stderr, "making a %d x %d GIF ...\n", side, side);
	std::vector<uint8> gif = MakeGif(side);
	// The order matters: below, entry 0 is taken as giflib's baseline and entry 1 as the default.
	std::vector<Method> methods = {
		{"giflib DGifGetLine", [&] { return GiflibLineByLine(gif); }, {}},
		{"transkit, huge pages ahead (default)",
			[&] { return Transkit(gif, GifPagePolicy::kHugePagesAhead); }, {}},
		{"transkit, small pages ahead",
			[&] { return Transkit(gif, GifPagePolicy::kPopulateAhead); }, {}},
		{"transkit, plain pages", [&] { return Transkit(gif, GifPagePolicy::kPlainPages); }, {}},
		{"transkit, MADV_HUGEPAGE", [&] { return Transkit(gif, GifPagePolicy::kHugePageHint); },
			{}},
	};
	for (int r = 0; r < runs; r++) {
		fprintf(stderr, "run %d of %d\r", r + 1, runs);
		// Each round runs every method once, so a slow change in the machine's speed touches them
		// all rather than one.
		for (Method& method : methods) {
			auto start = std::chrono::steady_clock::now();
			if (!method.run()) {
				fprintf(stderr, "%s failed\n", method.name);
				return 1;
			}
			method.seconds.push_back(
				std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		}
	}
	fprintf(stderr, "\n");
	// The last method left its own policy set, so the default is put back.
	SetGifPagePolicy(GifPagePolicy::kHugePagesAhead);
	double giflib = Median(methods[0].seconds);
	printf("%d x %d, %d runs       %8s %8s %8s %10s\n", side, side, runs, "min", "median", "spread",
		"/ giflib");
	for (const Method& method : methods) {
		double least = *std::min_element(method.seconds.begin(), method.seconds.end());
		double median = Median(method.seconds);
		printf("%-34s %8.3f %8.3f %7.2fx %9.2fx\n", method.name, least, median, median / least,
			median / giflib);
	}
	const Method& chosen = methods[1];
	double chosenMedian = Median(chosen.seconds);
	double chosenMin = *std::min_element(chosen.seconds.begin(), chosen.seconds.end());
	// A minimum of 0.50 s and a median of 0.54 s give 1.08, printed as 8 % over the minimum.
	printf("default: %.2fx giflib (goal <= 1.1), median %.0f %% over minimum (goal <= 10 %%)\n",
		chosenMedian / giflib, (chosenMedian / chosenMin - 1) * 100);
	return 0;
}
