// The two sets of the dithering kernels' vector operations give the same
// indices, on random images and on gradients, in every transparency mode,
// with a table lookup and with a mapper's own MapColor.
#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "GifSettings.h"
#include "GreyMapper.h"
#include "PaletteMapper.h"
#include "RowEncoder.h"
#include "WebSafePalette.h"

namespace {

// Blue, green, red, alpha rows, width * 4 bytes plus some padding apart.
struct Pixels {
	uint32 width;
	uint32 height;
	size_t stride;
	std::vector<uint8> bytes;
};

Pixels RandomPixels(uint32 width, uint32 height, uint32 seed)
{
	Pixels pixels{width, height, size_t(width) * 4 + 12, {}};
	pixels.bytes.resize(pixels.stride * height);
	std::mt19937 random(seed);
	for (uint8& byte : pixels.bytes)
		byte = uint8(random());
	return pixels;
}

// Red across, green down, blue and alpha along the diagonal: long runs of
// near colours, where the errors build up most.
Pixels GradientPixels(uint32 width, uint32 height)
{
	Pixels pixels{width, height, size_t(width) * 4, {}};
	pixels.bytes.resize(pixels.stride * height);
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			uint8* pixel = &pixels.bytes[y * pixels.stride + x * 4];
			pixel[0] = uint8((x + y) * 255 / (width + height));
			pixel[1] = uint8(y * 255 / height);
			pixel[2] = uint8(x * 255 / width);
			pixel[3] = uint8((x * 7 + y * 3) & 0xFF);
		}
	}
	return pixels;
}

// The whole image through one encoder, groups of groupRows rows (the last
// one shorter), as the encoder is fed.
std::vector<uint8> Encode(const Pixels& pixels, const GifSettings& settings,
	const ColorMapper& mapper, DitherLanes lanes, uint32 groupRows)
{
	RowEncoder encoder(settings, mapper, pixels.width, lanes);
	EXPECT_EQ(encoder.Allocate(), B_OK);
	std::vector<uint8> indices(size_t(pixels.width) * pixels.height);
	for (uint32 y = 0; y < pixels.height; y += groupRows) {
		uint32 count = std::min(groupRows, pixels.height - y);
		encoder.EncodeRows(&pixels.bytes[y * pixels.stride], pixels.stride,
			&indices[size_t(y) * pixels.width], count);
	}
	return indices;
}

TEST(DitherLanesTest, PortableAndSse2LanesGiveTheSameIndices)
{
	if (!DitherLanesAvailable(DitherLanes::kSse2Lanes))
		GTEST_SKIP() << "no SSE2 here: only the portable lanes exist";
	PaletteMapper webSafe(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	webSafe.fTransparentIndex = kWebSafeColorCount;
	GreyMapper grey;
	const ColorMapper* mappers[] = {&webSafe, &grey};

	std::vector<Pixels> images;
	// Narrower than the wavefront's full width (21 columns), just past it,
	// and wide; heights that leave a short last group.
	for (uint32 width : {1u, 2u, 5u, 21u, 22u, 37u, 130u})
		images.push_back(RandomPixels(width, 19, width * 31 + 7));
	images.push_back(GradientPixels(211, 45));
	images.push_back(GradientPixels(64, 64));

	int compared = 0;
	for (const ColorMapper* mapper : mappers) {
		for (int32 transparency : {0, 1, 2, 7}) {
			for (uint8 dither : {uint8(0), uint8(1)}) {
				GifSettings settings;
				settings.transparency = transparency;
				settings.dither = dither;
				settings.threshold = 100;
				settings.chromakey = {51, 102, 153, 0};
				for (const Pixels& pixels : images) {
					for (uint32 group : {kRowGroup, 3u, 1u}) {
						SCOPED_TRACE(testing::Message()
							<< "width " << pixels.width << " transparency " << transparency
							<< " dither " << int(dither) << " group " << group);
						std::vector<uint8> portable
							= Encode(pixels, settings, *mapper, DitherLanes::kPortableLanes, group);
						std::vector<uint8> sse2
							= Encode(pixels, settings, *mapper, DitherLanes::kSse2Lanes, group);
						ASSERT_EQ(portable, sse2);
						compared++;
					}
				}
			}
		}
	}
	EXPECT_EQ(compared, 2 * 4 * 2 * 9 * 3);
}

// The web-safe palette undithered is worked out per row
// (WebSafeRowMapping.h): the same indices as its map looked up, which a
// mapper with a copy of the map does, in every transparency mode.
TEST(DitherLanesTest, ComputedWebSafeRowsAreTheMapLookedUp)
{
	PaletteMapper webSafe(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	webSafe.fTransparentIndex = kWebSafeColorCount;
	std::vector<uint8> copy(std::begin(kWebSafeIndexMap), std::end(kWebSafeIndexMap));
	PaletteMapper lookedUp(kWebSafeColors, copy.data(), kWebSafeColorCount);
	lookedUp.fTransparentIndex = kWebSafeColorCount;
	std::vector<Pixels> images;
	for (uint32 width : {1u, 15u, 16u, 17u, 130u})
		images.push_back(RandomPixels(width, 11, width * 17 + 3));
	images.push_back(GradientPixels(211, 45));
	for (int32 transparency : {0, 1, 2, 7}) {
		GifSettings settings;
		settings.transparency = transparency;
		settings.dither = 0;
		settings.threshold = 100;
		settings.chromakey = {51, 102, 153, 0};
		for (Pixels pixels : images) {
			// Some pixels of the key colour, for the chroma key.
			for (size_t i = 0; i < pixels.bytes.size(); i += 4 * 5) {
				pixels.bytes[i] = 153;
				pixels.bytes[i + 1] = 102;
				pixels.bytes[i + 2] = 51;
			}
			SCOPED_TRACE(
				testing::Message() << "width " << pixels.width << " transparency " << transparency);
			std::vector<uint8> expected
				= Encode(pixels, settings, lookedUp, kDefaultDitherLanes, kRowGroup);
			ASSERT_EQ(Encode(pixels, settings, webSafe, kDefaultDitherLanes, kRowGroup), expected);
			ASSERT_EQ(Encode(pixels, settings, webSafe, kDefaultDitherLanes, 3), expected);
			if (transparency == 1 || transparency == 2) {
				EXPECT_NE(std::count(expected.begin(), expected.end(), uint8(kWebSafeColorCount)),
					0);
			}
		}
	}
}

// Dithering with the portable lanes is not a copy of the undithered result:
// a mid-grey field over the web-safe palette comes out as a mix of two
// neighbouring entries.
TEST(DitherLanesTest, PortableLanesDither)
{
	PaletteMapper webSafe(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	Pixels pixels{32, 16, 32 * 4, std::vector<uint8>(32 * 16 * 4, 0)};
	for (size_t i = 0; i < pixels.bytes.size(); i += 4) {
		pixels.bytes[i] = pixels.bytes[i + 1] = pixels.bytes[i + 2] = 128;
		pixels.bytes[i + 3] = 255;
	}
	GifSettings settings;
	settings.transparency = 0;
	settings.dither = 1;
	std::vector<uint8> indices
		= Encode(pixels, settings, webSafe, DitherLanes::kPortableLanes, kRowGroup);
	// 128 lies between 102 (entry 86) and 153 (entry 129) in every channel.
	size_t low = std::count(indices.begin(), indices.end(), uint8(86));
	size_t high = std::count(indices.begin(), indices.end(), uint8(129));
	EXPECT_EQ(low + high, indices.size());
	EXPECT_GT(low, indices.size() / 4);
	EXPECT_GT(high, indices.size() / 4);
}

}  // namespace
