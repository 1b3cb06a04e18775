// Writes the deterministic inputs of bench-gif-decode.sh with giflib:
//   big.gif             4096 x 4096, 256 colours
//   big-interlaced.gif  the same picture stored interlaced
//   anim.gif            200 frames on a 512 x 512 screen, each a 256 x 256
//                       rectangle at its own offset with a transparent index
//
// usage: gif_decode_inputs DIR
#include <cstdint>
#include <cstdio>
#include <gif_lib.h>
#include <string>
#include <vector>

namespace {

// A picture LZW compresses about as well as a photograph-like image: smooth
// bands with a little deterministic noise.
uint8_t Pixel(uint32_t x, uint32_t y, uint32_t seed)
{
	uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
	h ^= h >> 13;
	h *= 0x5bd1e995u;
	h ^= h >> 15;
	return uint8_t(((x / 16 + y / 24 + seed * 5) & 0xF0) | (h & 0x0F));
}

ColorMapObject* Palette()
{
	GifColorType colors[256];
	for (int i = 0; i < 256; i++)
		colors[i] = GifColorType{uint8_t(i), uint8_t((i * 7) & 255), uint8_t(255 - i)};
	return GifMakeMapObject(256, colors);
}

bool Write(const std::string& path, int width, int height, int frames, bool interlaced)
{
	int error = 0;
	GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
	if (gif == nullptr)
		return false;
	EGifSetGifVersion(gif, true);
	ColorMapObject* map = Palette();
	bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
	bool animated = frames > 1;
	int frameSide = animated ? 256 : width;
	std::vector<GifPixelType> row(static_cast<size_t>(frameSide));
	for (int f = 0; ok && f < frames; f++) {
		int left = animated ? (f * 37) % (width - frameSide) : 0;
		int top = animated ? (f * 53) % (height - frameSide) : 0;
		if (animated) {
			GraphicsControlBlock control{};
			control.DisposalMode = DISPOSE_DO_NOT;
			control.DelayTime = 4;
			control.TransparentColor = 0;
			GifByteType bytes[4];
			EGifGCBToExtension(&control, bytes);
			ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, bytes) == GIF_OK;
		}
		int side = animated ? frameSide : height;
		ok = ok && EGifPutImageDesc(gif, left, top, frameSide, side, interlaced, nullptr) == GIF_OK;
		std::vector<int> order;
		if (interlaced) {
			const int start[4] = {0, 4, 2, 1};
			const int step[4] = {8, 8, 4, 2};
			for (int pass = 0; pass < 4; pass++) {
				for (int y = start[pass]; y < side; y += step[pass])
					order.push_back(y);
			}
		} else {
			for (int y = 0; y < side; y++)
				order.push_back(y);
		}
		for (int y : order) {
			for (int x = 0; x < frameSide; x++)
				row[size_t(x)] = Pixel(uint32_t(x), uint32_t(y), uint32_t(f));
			ok = ok && EGifPutLine(gif, row.data(), frameSide) == GIF_OK;
		}
	}
	ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
	GifFreeMapObject(map);
	return ok;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: gif_decode_inputs DIR\n");
		return 2;
	}
	std::string dir = argv[1];
	if (!Write(dir + "/big.gif", 4096, 4096, 1, false)
		|| !Write(dir + "/big-interlaced.gif", 4096, 4096, 1, true)
		|| !Write(dir + "/anim.gif", 512, 512, 200, false)) {
		fprintf(stderr, "gif_decode_inputs: cannot write the inputs in %s\n", dir.c_str());
		return 1;
	}
	return 0;
}
