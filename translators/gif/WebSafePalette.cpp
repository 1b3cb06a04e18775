#include "WebSafePalette.h"

namespace {

struct WebSafeTables {
	rgb_color colors[kWebSafeColorCount];
	uint8 indexMap[32768];
};

// The nearest of the levels 0, 51, ..., 255, as a level number; no value
// lies halfway between two.
constexpr uint8 Level(uint32 value)
{
	return uint8((value + 25) / 51);
}

constexpr WebSafeTables BuildTables()
{
	WebSafeTables tables{};
	for (int32 i = 0; i < kWebSafeColorCount; i++) {
		tables.colors[i] = rgb_color{uint8(51 * (i / 36)), uint8(51 * ((i / 6) % 6)),
			uint8(51 * (i % 6)), 0};
	}
	for (uint32 address = 0; address < 32768; address++) {
		uint32 red5 = address >> 10;
		uint32 green5 = (address >> 5) & 31;
		uint32 blue5 = address & 31;
		// The five-bit channels are widened to eight bits with low bits drawn
		// from the top bits of the other channels, as the map has always been
		// built.
		uint32 red = (red5 << 3) | (red5 >> 2) | (green5 >> 2);
		uint32 green = (green5 << 3) | (red5 >> 2) | (blue5 >> 2);
		uint32 blue = (blue5 << 3) | (red5 >> 2);
		tables.indexMap[address] = uint8(36 * Level(red) + 6 * Level(green) + Level(blue));
	}
	return tables;
}

// Built by the compiler: the tables lie in the read-only data of the add-on.
constexpr WebSafeTables kTables = BuildTables();

static_assert(kTables.indexMap[0] == 0 && kTables.indexMap[32767] == 215);

}  // namespace

const rgb_color (&kWebSafeColors)[kWebSafeColorCount] = kTables.colors;
const uint8 (&kWebSafeIndexMap)[32768] = kTables.indexMap;
