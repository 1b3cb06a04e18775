/*
 * Counts colours for the auto choice, fills libwebp's configuration and wraps BGRA memory as a
 * picture. Counting and wrapping both rely on four bytes forming one word with alpha on top, hence
 * the assertion on byte order.
 */
#include "WebpCoding.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
	"BGRA bytes are read as libwebp's ARGB words");

bool HasFewColors(const uint8* pixels, uint32 width, uint32 height, size_t rowBytes)
{
	// An open-addressed set of 512 slots holds the 257 colours it may meet;
	// slot 0 of "used" tells an empty slot from the colour 0.
	constexpr uint32 kSlots = 512;
	uint32 colors[kSlots];
	bool used[kSlots] = {};
	uint32 count = 0;
	for (uint32 y = 0; y < height; y++) {
		const uint8* row = pixels + size_t(y) * rowBytes;
		uint32 last = 0;
		bool haveLast = false;
		for (uint32 x = 0; x < width; x++) {
			uint32 color;
			memcpy(&color, row + size_t(x) * 4, 4);
			if ((color >> 24) == 0)
				color = 0;
			// Runs of one colour skip the table lookup.
			if (haveLast && color == last)
				continue;
			last = color;
			haveLast = true;
			// The product's top 9 bits (32 - 23) pick one of the 512 slots.
			uint32 slot = (color * 2654435761u) >> 23;
			// The probe always ends, as at most 256 slots are ever taken.
			while (used[slot] && colors[slot] != color)
				slot = (slot + 1) & (kSlots - 1);
			if (used[slot])
				continue;
			if (++count > 256)
				return false;
			used[slot] = true;
			colors[slot] = color;
		}
	}
	return true;
}

bool MakeWebpConfig(const WebpSettings& settings, bool lossless, WebPConfig* config)
{
	if (!WebPConfigInit(config))
		return false;
	config->lossless = lossless ? 1 : 0;
	config->quality = float(settings.quality);
	config->method = settings.method;
	return WebPValidateConfig(config) != 0;
}

void WrapPixels(uint8* pixels, uint32 width, uint32 height, WebPPicture* picture)
{
	WebPPictureInit(picture);
	picture->use_argb = 1;
	picture->width = int(width);
	picture->height = int(height);
	picture->argb = reinterpret_cast<uint32_t*>(pixels);
	// The stride counts pixels, not bytes, so the rows must follow each other without a gap.
	picture->argb_stride = int(width);
}
