// The colour mappers: tables, index maps and the optimized palette's scan.
#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GifEncodeSupport.h"
#include "GraphicsDefs.h"
#include "GreyMapper.h"
#include "NoMemory.h"
#include "OptimizedMapper.h"
#include "PaletteMapper.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "WebSafePalette.h"
#include "WebSafeRowMapping.h"

namespace {

Rgba Entry(const ColorMapper& mapper, int index)
{
	const GifColorType& color = mapper.fColorMap.Colors[index];
	return Rgba{color.Red, color.Green, color.Blue};
}

std::string Text(Rgba color)
{
	return "(" + std::to_string(color.red) + "," + std::to_string(color.green) + ","
		+ std::to_string(color.blue) + ")";
}

// The first count table entries as text.
std::string Table(const ColorMapper& mapper, int count)
{
	std::string text;
	for (int i = 0; i < count; i++)
		text += Text(Entry(mapper, i));
	return text;
}

// A bitmap stream standing at its first pixel row, as the encoder hands it to
// the optimized mapper.
struct ScanInput {
	ScanInput(uint32 width, uint32 height, const std::vector<Rgba>& pixels) :
		stream(MakeBits(width, height, pixels))
	{
		stream.Seek(32, SEEK_SET);
	}
	TestStream stream;
};

TEST(WebSafePaletteTest, ColorsAndIndexMapFollowTheirRules)
{
	EXPECT_EQ(Text(Rgba{kWebSafeColors[0].red, kWebSafeColors[0].green, kWebSafeColors[0].blue}),
		"(0,0,0)");
	for (int i = 0; i < kWebSafeColorCount; i++) {
		EXPECT_EQ(kWebSafeColors[i].red, 51 * (i / 36));
		EXPECT_EQ(kWebSafeColors[i].green, 51 * ((i / 6) % 6));
		EXPECT_EQ(kWebSafeColors[i].blue, 51 * (i % 6));
		EXPECT_EQ(kWebSafeColors[i].alpha, 0);
	}
	// The widening borrows the top bits of the other channels.
	auto level = [](int value) { return (value + 25) / 51; };
	for (int n = 0; n < 32768; n++) {
		int r5 = n >> 10, g5 = (n >> 5) & 31, b5 = n & 31;
		int red = (r5 << 3) | (r5 >> 2) | (g5 >> 2);
		int green = (g5 << 3) | (r5 >> 2) | (b5 >> 2);
		int blue = (b5 << 3) | (r5 >> 2);
		ASSERT_EQ(kWebSafeIndexMap[n], 36 * level(red) + 6 * level(green) + level(blue)) << n;
		ASSERT_LT(kWebSafeIndexMap[n], kWebSafeColorCount);
	}
}

// The tables the compiler builds against the generator's own computation,
// and against the map the add-on has always shipped (its FNV-1a hash).
TEST(WebSafePaletteTest, CompiledTablesAreWhatTheGeneratorMakes)
{
	uint32 hash = 2166136261u;
	for (uint8 entry : kWebSafeIndexMap)
		hash = (hash ^ entry) * 16777619u;
	EXPECT_EQ(hash, 0xafb94955u);

	if (system("python3 -c '' 2>/dev/null") != 0)
		GTEST_SKIP() << "needs python3";
	std::string dir = MakeTempDir("websafe");
	ASSERT_FALSE(dir.empty());
	std::string generated = dir + "/tables.txt";
	std::string command
		= "python3 '" + SourcePath("tools/gen-websafe-palette.py") + "' '" + generated + "'";
	ASSERT_EQ(system(command.c_str()), 0);
	std::vector<uint8> bytes = ReadFileBytes(generated);
	std::istringstream text(std::string(bytes.begin(), bytes.end()));
	for (int i = 0; i < kWebSafeColorCount; i++) {
		int red = -1, green = -1, blue = -1;
		text >> red >> green >> blue;
		ASSERT_EQ(Text(Rgba{uint8(red), uint8(green), uint8(blue)}),
			Text(Rgba{kWebSafeColors[i].red, kWebSafeColors[i].green, kWebSafeColors[i].blue}))
			<< i;
		EXPECT_EQ(kWebSafeColors[i].alpha, 0);
	}
	for (uint32 address = 0; address < 32768; address++) {
		int entry = -1;
		text >> entry;
		ASSERT_EQ(entry, kWebSafeIndexMap[address]) << address;
	}
	int extra;
	EXPECT_FALSE(text >> extra);
}

// The computed row mapping is the map for every colour, whatever the alpha,
// in rows whose lengths take both the four-at-a-time part and the tail.
TEST(WebSafePaletteTest, ComputedRowsAreTheMapForEveryColour)
{
	constexpr uint32 kRow = 4099;
	std::vector<uint8> pixels(size_t(kRow) * 4);
	std::vector<uint8> indices(kRow);
	uint32 color = 0;
	uint32 row = 0;
	while (color < (1u << 24)) {
		uint32 count = std::min(kRow - row % 23, (1u << 24) - color);
		for (uint32 x = 0; x < count; x++) {
			uint32 c = color + x;
			pixels[x * 4] = uint8(c);
			pixels[x * 4 + 1] = uint8(c >> 8);
			pixels[x * 4 + 2] = uint8(c >> 16);
			pixels[x * 4 + 3] = uint8(c * 7 + row);
		}
		MapWebSafeRow(pixels.data(), indices.data(), count);
		for (uint32 x = 0; x < count; x++) {
			uint32 c = color + x;
			ASSERT_EQ(indices[x],
				kWebSafeIndexMap[ColorAddress(uint8(c >> 16), uint8(c >> 8), uint8(c))])
				<< "colour " << c << " at " << x << " of " << count;
		}
		color += count;
		row++;
	}
}

TEST(WebSafePaletteTest, TellingEntries)
{
	PaletteMapper mapper(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	struct Case {
		Rgba color;
		int index;
	};
	const Case cases[] = {
		{{0, 0, 176}, 3},
		{{0, 24, 64}, 7},
		{{224, 0, 24}, 181},
		{{0, 0, 24}, 0},
		{{0, 0, 32}, 1},
		{{255, 255, 255}, 215},
		{{0, 0, 255}, 5},
		{{0, 255, 0}, 30},
		{{255, 0, 0}, 180},
	};
	for (const Case& entry : cases) {
		EXPECT_EQ(mapper.MapColor(entry.color.red, entry.color.green, entry.color.blue),
			entry.index)
			<< Text(entry.color);
	}
}

TEST(PaletteMapperTest, TableOfTheWebSafePalette)
{
	PaletteMapper mapper(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	ASSERT_EQ(mapper.InitCheck(), B_OK);
	EXPECT_EQ(mapper.fColorMap.ColorCount, 256);
	EXPECT_EQ(mapper.fColorMap.BitsPerPixel, 8);
	EXPECT_EQ(Table(mapper, 3), "(0,0,0)(0,0,51)(0,0,102)");
	EXPECT_EQ(Text(Entry(mapper, 215)), "(255,255,255)");
	// Unfilled entries, the transparent index 216 among them, are copies of
	// entry 0.
	for (int i = 216; i < 256; i++)
		EXPECT_EQ(Text(Entry(mapper, i)), "(0,0,0)") << i;
	EXPECT_EQ(mapper.IndexMap(), kWebSafeIndexMap);
}

TEST(PaletteMapperTest, SystemPalette)
{
	const color_map* system = system_colors();
	PaletteMapper mapper(system->color_list, system->index_map, 256);
	for (int i = 0; i < 256; i++) {
		const rgb_color& color = system->color_list[i];
		EXPECT_EQ(Text(Entry(mapper, i)), Text(Rgba{color.red, color.green, color.blue}));
	}
	for (uint32 n = 0; n < 32768; n += 97) {
		uint8 red = uint8((n >> 10) << 3), green = uint8(((n >> 5) & 31) << 3);
		uint8 blue = uint8((n & 31) << 3);
		EXPECT_EQ(mapper.MapColor(red, green, blue), system->index_map[n]);
	}
}

// Every entry of the system palette's index map is the nearest colour of its
// cell's centre by the weighted distance 2 dr^2 + 4 dg^2 + 2 db^2, the first
// such entry, entry 255 (transparent) never; searched here the plain way.
TEST(PaletteMapperTest, SystemIndexMapIsTheNearestColour)
{
	const color_map* system = system_colors();
	for (uint32 n = 0; n < 32768; n++) {
		int32 red = int32((n >> 10) << 3) | 4;
		int32 green = int32(((n >> 5) & 31) << 3) | 4;
		int32 blue = int32((n & 31) << 3) | 4;
		int32 best = -1;
		int32 bestDistance = INT32_MAX;
		for (int32 i = 0; i < 255; i++) {
			const rgb_color& c = system->color_list[i];
			int32 dr = c.red - red, dg = c.green - green, db = c.blue - blue;
			int32 distance = 2 * dr * dr + 4 * dg * dg + 2 * db * db;
			if (distance < bestDistance) {
				bestDistance = distance;
				best = i;
			}
		}
		ASSERT_EQ(system->index_map[n], best) << n;
	}
}

TEST(GreyMapperTest, LevelsAndTheTransparentIndex)
{
	GreyMapper mapper;
	EXPECT_EQ(mapper.fTransparentIndex, 128);
	EXPECT_EQ(mapper.fColorMap.ColorCount, 256);
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(Text(Entry(mapper, i)), Text(Rgba{uint8(i), uint8(i), uint8(i)}));
	struct Case {
		Rgba color;
		int grey;
	};
	const Case cases[] = {
		{{0, 0, 0}, 0},
		{{255, 255, 255}, 255},
		{{255, 0, 0}, 77},
		{{0, 255, 0}, 150},
		{{0, 0, 255}, 28},
		{{128, 128, 128}, 127},
		{{1, 40, 60}, 30},
	};
	for (const Case& entry : cases) {
		EXPECT_EQ(mapper.MapColor(entry.color.red, entry.color.green, entry.color.blue), entry.grey)
			<< Text(entry.color);
	}
	int transparent = 0;
	for (int red = 0; red < 256; red++) {
		for (int green = 0; green < 256; green++) {
			for (int blue = 0; blue < 256; blue++)
				transparent += mapper.MapColor(uint8(red), uint8(green), uint8(blue)) == 128;
		}
	}
	EXPECT_EQ(transparent, 0);
}

TEST(OptimizedMapperTest, DistinctColoursMostRecentFirst)
{
	const Rgba a{8, 16, 24}, b{200, 0, 0}, c{0, 0, 248}, d{64, 64, 64};
	ScanInput input(3, 2, {a, b, c, b, d, a});
	OptimizedMapper mapper(&input.stream, 3, 2, 12);
	ASSERT_EQ(mapper.fStatus, B_OK);
	EXPECT_EQ(mapper.fColorMap.ColorCount, 256);
	EXPECT_EQ(mapper.fColorMap.BitsPerPixel, 8);
	EXPECT_EQ(Table(mapper, 5), Text(a) + Text(d) + Text(b) + Text(c) + Text(a));
	// Unfilled entries copy entry 0 and so never win a tie.
	for (int i = 4; i < 256; i++)
		EXPECT_EQ(Text(Entry(mapper, i)), Text(a)) << i;
	EXPECT_EQ(mapper.MapColor(a.red, a.green, a.blue), 0);
	EXPECT_EQ(mapper.MapColor(d.red, d.green, d.blue), 1);
	EXPECT_EQ(mapper.MapColor(b.red, b.green, b.blue), 2);
	EXPECT_EQ(mapper.MapColor(c.red, c.green, c.blue), 3);
	// The scan puts the stream back at the first row.
	EXPECT_EQ(input.stream.Position(), 32);
}

TEST(OptimizedMapperTest, ColoursOfOneCellShareTheEntryNearestItsCorner)
{
	const Rgba ten{10, 10, 10}, twelve{12, 12, 12};
	for (bool tenLast : {true, false}) {
		SCOPED_TRACE(tenLast);
		ScanInput input(2, 1,
			tenLast ? std::vector<Rgba>{twelve, ten} : std::vector<Rgba>{ten, twelve});
		OptimizedMapper mapper(&input.stream, 2, 1, 8);
		ASSERT_EQ(mapper.fStatus, B_OK);
		int tenIndex = tenLast ? 0 : 1;
		EXPECT_EQ(Text(Entry(mapper, tenIndex)), Text(ten));
		EXPECT_EQ(mapper.MapColor(10, 10, 10), tenIndex);
		EXPECT_EQ(mapper.MapColor(12, 12, 12), tenIndex);
	}
}

// The list as the plain move-to-front search builds it.
std::vector<uint32> ReferenceList(const std::vector<Rgba>& pixels)
{
	std::vector<uint32> list;
	for (const Rgba& pixel : pixels) {
		uint32 color = (uint32(pixel.red) << 16) | (uint32(pixel.green) << 8) | pixel.blue;
		auto found = std::find(list.begin(), list.end(), color);
		if (found != list.end())
			list.erase(found);
		else if (list.size() == kOptimizedListLength)
			list.pop_back();
		list.insert(list.begin(), color);
	}
	return list;
}

std::string ListText(const std::vector<uint32>& list, size_t count)
{
	std::string text;
	for (size_t i = 0; i < count && i < list.size(); i++) {
		text += Text(Rgba{uint8(list[i] >> 16), uint8(list[i] >> 8), uint8(list[i])});
	}
	return text;
}

// Random images drawn from a pool of colours; a pool above 1024 makes colours
// drop out of the list and come back.
std::vector<Rgba> RandomImage(std::mt19937& random, int poolSize, size_t pixelCount)
{
	std::vector<Rgba> pool;
	for (int i = 0; i < poolSize; i++)
		pool.push_back(Rgba{uint8(random()), uint8(random()), uint8(random())});
	std::vector<Rgba> pixels;
	for (size_t i = 0; i < pixelCount; i++)
		pixels.push_back(pool[random() % pool.size()]);
	return pixels;
}

TEST(OptimizedMapperTest, ListMatchesTheMoveToFrontSearch)
{
	std::mt19937 random(7);
	for (int poolSize : {3, 200, 256, 257, 1000, 1024, 1025, 1500, 5000}) {
		SCOPED_TRACE(poolSize);
		const uint32 width = 61, height = 67;
		std::vector<Rgba> pixels = RandomImage(random, poolSize, width * height);
		std::vector<uint32> reference = ReferenceList(pixels);
		ScanInput input(width, height, pixels);
		OptimizedMapper mapper(&input.stream, width, height, 4 * width);
		ASSERT_EQ(mapper.fStatus, B_OK);
		size_t kept = std::min(reference.size(), size_t(256));
		EXPECT_EQ(Table(mapper, int(kept)), ListText(reference, kept));
		// Past the table the buffer holds the rest of the list, at most 1024.
		if (reference.size() > 256) {
			std::string rest;
			for (size_t i = 256; i < reference.size(); i++)
				rest += Text(Entry(mapper, int(i)));
			std::vector<uint32> tail(reference.begin() + 256, reference.end());
			EXPECT_EQ(rest, ListText(tail, tail.size()));
			EXPECT_LE(reference.size(), size_t(kOptimizedListLength));
		}
	}
}

// The index map by its plain definition: every cell's low corner against
// entries 0 ... count - 1 by the square root of the weighted distance, the
// first strictly nearer entry winning.
std::vector<uint8> ReferenceIndexMap(const ColorMapper& mapper, int count)
{
	std::vector<uint8> map;
	for (int red = 0; red < 256; red += 8) {
		for (int green = 0; green < 256; green += 8) {
			for (int blue = 0; blue < 256; blue += 8) {
				double best = INFINITY;
				int bestIndex = 0;
				for (int i = 0; i < count; i++) {
					Rgba e = Entry(mapper, i);
					int m = (red + e.red) / 2;
					double distance
						= std::sqrt(double(((m + 512) / 256) * (red - e.red) * (red - e.red)
							+ 4 * (green - e.green) * (green - e.green)
							+ ((767 - m) / 256) * (blue - e.blue) * (blue - e.blue)));
					if (distance < best) {
						best = distance;
						bestIndex = i;
					}
				}
				map.push_back(uint8(bestIndex));
			}
		}
	}
	return map;
}

TEST(OptimizedMapperTest, IndexMapMatchesTheNaiveSearch)
{
	std::mt19937 random(11);
	for (int poolSize : {1, 2, 7, 100, 255, 256, 400}) {
		for (bool keepTransparent : {false, true}) {
			SCOPED_TRACE(std::to_string(poolSize) + (keepTransparent ? " transparent" : ""));
			const uint32 width = 40, height = 30;
			std::vector<Rgba> pixels = RandomImage(random, poolSize, width * height);
			// Snap some colours to a coarse grid, so that exact ties occur;
			// in the larger pools every channel of a third of the colours,
			// onto points halfway between map cells as well.
			for (size_t i = 0; i < pixels.size(); i += 3) {
				pixels[i].red = uint8(pixels[i].red & 0xC0);
				if (poolSize >= 100) {
					pixels[i].green = uint8((pixels[i].green & 0xE0) | 4);
					pixels[i].blue = uint8(pixels[i].blue & 0xF0);
				}
			}
			ScanInput input(width, height, pixels);
			OptimizedMapper mapper(&input.stream, width, height, 4 * width, keepTransparent);
			ASSERT_EQ(mapper.fStatus, B_OK);
			std::vector<uint8> reference = ReferenceIndexMap(mapper, keepTransparent ? 255 : 256);
			std::vector<uint8> map(mapper.IndexMap(), mapper.IndexMap() + 32768);
			EXPECT_EQ(map, reference);
			if (keepTransparent) {
				EXPECT_EQ(mapper.fTransparentIndex, kOptimizedTransparentIndex);
				EXPECT_EQ(std::count(map.begin(), map.end(), kOptimizedTransparentIndex), 0);
			}
		}
	}
}

TEST(OptimizedMapperTest, TransparentEntryLeavesTheLast255Colours)
{
	// 256 distinct colours: with a transparent entry the one seen first
	// (column 0) gives way; entry 255 copies entry 0.
	std::vector<Rgba> pixels;
	for (int i = 0; i < 256; i++)
		pixels.push_back(Rgba{uint8(i), uint8(255 - i), 8});
	ScanInput input(256, 1, pixels);
	OptimizedMapper mapper(&input.stream, 256, 1, 1024, true);
	ASSERT_EQ(mapper.fStatus, B_OK);
	EXPECT_EQ(Text(Entry(mapper, 0)), "(255,0,8)");
	EXPECT_EQ(Text(Entry(mapper, 254)), "(1,254,8)");
	EXPECT_EQ(Text(Entry(mapper, 255)), "(255,0,8)");
	EXPECT_NE(mapper.MapColor(0, 255, 8), 255);
}

TEST(OptimizedMapperTest, FailingRowReadEndsTheScan)
{
	ScanInput input(2, 4, Fill(2, 4, Rgba{1, 2, 3}));
	input.stream.FailRead(3, B_IO_ERROR);
	OptimizedMapper mapper(&input.stream, 2, 4, 8);
	EXPECT_EQ(mapper.fStatus, B_IO_ERROR);
	EXPECT_EQ(mapper.InitCheck(), B_IO_ERROR);
	// Two rows were read and the stream stays where they left it.
	EXPECT_EQ(input.stream.Position(), 32 + 16);
	EXPECT_EQ(mapper.fColorMap.ColorCount, 1);
}

TEST(OptimizedMapperTest, MissingBytesOfAShortImageAreTransparentBlack)
{
	// The data ends after the first pixel: the rest of the first row reads as
	// zero, and the rows after it repeat what the buffer holds.
	std::vector<uint8> bits = MakeBits(3, 2, Fill(3, 2, Rgba{40, 80, 120}));
	bits.resize(32 + 4);
	TestStream stream(bits);
	stream.Seek(32, SEEK_SET);
	OptimizedMapper mapper(&stream, 3, 2, 12);
	ASSERT_EQ(mapper.fStatus, B_OK);
	EXPECT_EQ(Table(mapper, 3), "(0,0,0)(40,80,120)(0,0,0)");
}

TEST(OptimizedMapperTest, NoMemory)
{
	for (int n = 1;; n++) {
		ScanInput input(4, 4, Fill(4, 4, Rgba{1, 2, 3}));
		FailNothrowAllocation(n);
		OptimizedMapper mapper(&input.stream, 4, 4, 16);
		int seen = NothrowAllocationCount();
		FailNothrowAllocation(0);
		if (seen < n) {
			EXPECT_EQ(mapper.fStatus, B_OK);
			break;
		}
		EXPECT_EQ(mapper.fStatus, B_NO_MEMORY) << n;
	}
	FailNothrowAllocation(1);
	GreyMapper grey;
	PaletteMapper palette(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	FailNothrowAllocation(0);
	EXPECT_EQ(grey.InitCheck(), B_NO_MEMORY);
	EXPECT_EQ(palette.InitCheck(), B_OK);  // only the first allocation failed
}

TEST(OptimizedMapperTest, SizesThatAreNoImage)
{
	TestStream stream;
	EXPECT_EQ(OptimizedMapper(&stream, 0, 1, 4).fStatus, B_BAD_VALUE);
	EXPECT_EQ(OptimizedMapper(&stream, 2, 1, 7).fStatus, B_BAD_VALUE);
	EXPECT_EQ(OptimizedMapper(&stream, 1, 0, 4).fStatus, B_BAD_VALUE);
}

}  // namespace
