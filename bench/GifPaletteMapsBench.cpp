// gif_palette_maps_bench [RUNS]
//     The fixed costs of the GIF encoder's palettes: the system palette's
//     index map, built once per process on first use (the first call timed,
//     then a later one), and the optimized palette's nearest-colour map for
//     images of 256 colours (photo-like and evenly spread), the median of
//     RUNS (default 21) builds. giflib's own GifQuantizeBuffer on the same
//     256 x 256 image is timed beside them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <gif_lib.h>

#include "DataIO.h"
#include "GraphicsDefs.h"
#include "OptimizedMapper.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// A 256 x 256 bitmap stream's pixel rows (blue, green, red, alpha) whose
// colours are the 256 of palette.
std::vector<uint8> Pixels(const std::vector<uint32>& palette, uint32 seed)
{
	std::mt19937 random(seed);
	std::vector<uint8> pixels(256 * 256 * 4);
	for (size_t i = 0; i < 256 * 256; i++) {
		uint32 color = palette[i < 256 ? i : random() % 256];
		pixels[i * 4] = uint8(color);
		pixels[i * 4 + 1] = uint8(color >> 8);
		pixels[i * 4 + 2] = uint8(color >> 16);
		pixels[i * 4 + 3] = 255;
	}
	return pixels;
}

}  // namespace

int main(int argc, char** argv)
{
	int runs = argc > 1 ? atoi(argv[1]) : 21;
	if (runs < 1)
		runs = 1;
	Clock::time_point start = Clock::now();
	const color_map* system = system_colors();
	double first = Since(start);
	start = Clock::now();
	system = system_colors();
	double later = Since(start);
	printf("system palette index map: first use %.2f ms, later uses %.4f ms (entry %d)\n", first,
		later, system->index_map[12345]);

	std::mt19937 random(5);
	std::vector<uint32> spread(256);
	std::vector<uint32> photo(256);
	for (int i = 0; i < 256; i++) {
		spread[i] = random() & 0xFFFFFF;
		// Browns and skies: colours bunched along a few ramps.
		uint32 t = uint32(i);
		photo[i] = i < 128 ? ((60 + t) << 16) | ((40 + t / 2) << 8) | (20 + t / 4)
						   : ((t - 128) << 16) | ((100 + (t - 128)) << 8) | 255;
	}
	struct Case {
		const char* name;
		std::vector<uint32>* palette;
	};
	for (Case c : {Case{"spread", &spread}, Case{"ramps", &photo}}) {
		std::vector<uint8> pixels = Pixels(*c.palette, 9);
		std::vector<double> ours;
		std::vector<double> giflib;
		for (int r = 0; r < runs; r++) {
			BMemoryIO stream(pixels.data(), pixels.size());
			start = Clock::now();
			OptimizedMapper mapper(&stream, 256, 256, 256 * 4, false);
			ours.push_back(Since(start));
			if (mapper.InitCheck() != B_OK)
				return 1;

			std::vector<GifByteType> red(256 * 256), green(256 * 256), blue(256 * 256);
			for (size_t i = 0; i < 256 * 256; i++) {
				blue[i] = pixels[i * 4];
				green[i] = pixels[i * 4 + 1];
				red[i] = pixels[i * 4 + 2];
			}
			std::vector<GifByteType> output(256 * 256);
			std::vector<GifColorType> map(256);
			int size = 256;
			start = Clock::now();
			GifQuantizeBuffer(256, 256, &size, red.data(), green.data(), blue.data(), output.data(),
				map.data());
			giflib.push_back(Since(start));
		}
		printf("optimized palette, 256 x 256, 256 %s colours: %.2f ms (median of %d); "
			   "giflib GifQuantizeBuffer %.2f ms\n",
			c.name, Median(ours), runs, Median(giflib));
	}
	return 0;
}
