#include "GraphicsDefs.h"

#include <cstdlib>

const rgb_color B_TRANSPARENT_COLOR = {255, 255, 255, 0};

namespace {

int32 Distance(const rgb_color& a, int32 r, int32 g, int32 b)
{
	int32 dr = int32(a.red) - r;
	int32 dg = int32(a.green) - g;
	int32 db = int32(a.blue) - b;
	return 2 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The entry nearest (r, g, b) of best and the entries from first on, the
// transparent entry passed over: another replaces best only when strictly
// nearer, so of equally near entries the first found is kept.
uint8 NearestFrom(const color_map& map, int32 r, int32 g, int32 b, int32 best, int32 first)
{
	int32 bestDistance = Distance(map.color_list[best], r, g, b);
	for (int32 i = first; i < 256; i++) {
		if (i == B_TRANSPARENT_8_BIT)
			continue;
		int32 distance = Distance(map.color_list[i], r, g, b);
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	return uint8(best);
}

uint8 Nearest(const color_map& map, int32 r, int32 g, int32 b)
{
	return NearestFrom(map, r, g, b, 0, 1);
}

// Nearest for the system palette's own layout, with the same result: the
// 6 x 6 x 6 cube in entries 0 ... 215, greys in 216 ... 254, 255 passed
// over. The distance weighs each channel on its own, so the nearest cube
// entry is made of the nearest level of each channel, and it is the only
// one that near (no channel value lies halfway between two levels). As the
// plain search keeps the first entry of the least distance, a grey replaces
// the cube's entry only when strictly nearer, and a grey only a nearer one.
uint8 NearestInSystemColors(const color_map& map, int32 r, int32 g, int32 b)
{
	auto level = [](int32 value) { return (2 * value + 51) / 102; };
	return NearestFrom(map, r, g, b, 36 * level(r) + 6 * level(g) + level(b), 216);
}

color_map* BuildSystemColors()
{
	auto* map = new color_map;
	map->id = 0x53595343;  // 'SYSC'
	for (int32 i = 0; i < 216; i++) {
		map->color_list[i]
			= rgb_color{uint8(51 * (i / 36)), uint8(51 * ((i / 6) % 6)), uint8(51 * (i % 6)), 255};
	}
	// Greys between the cube's greys: 39 levels, none equal to a cube level.
	int32 index = 216;
	for (int32 step = 0; step < 5; step++) {
		int32 low = 51 * step;
		// 7 or 8 levels strictly between low and low + 51.
		int32 count = step < 4 ? 8 : 7;
		for (int32 k = 1; k <= count; k++) {
			uint8 grey = uint8(low + (51 * k) / (count + 1));
			map->color_list[index++] = rgb_color{grey, grey, grey, 255};
		}
	}
	map->color_list[B_TRANSPARENT_8_BIT] = B_TRANSPARENT_COLOR;

	for (int32 i = 0; i < 256; i++) {
		const rgb_color& c = map->color_list[i];
		map->inversion_map[i] = Nearest(*map, 255 - c.red, 255 - c.green, 255 - c.blue);
	}
	for (int32 n = 0; n < 32768; n++) {
		int32 r = ((n >> 10) << 3) | 4;
		int32 g = (((n >> 5) & 31) << 3) | 4;
		int32 b = ((n & 31) << 3) | 4;
		map->index_map[n] = NearestInSystemColors(*map, r, g, b);
	}
	return map;
}

}  // namespace

const color_map* system_colors()
{
	// Built once, on first use; thread-safe by the rules of local statics.
	static const color_map* const sMap = BuildSystemColors();
	return sMap;
}
