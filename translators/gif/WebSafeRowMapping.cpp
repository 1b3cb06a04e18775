#include "WebSafeRowMapping.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// (v + 25) * kLevelScale >> 16 is (v + 25) / 51 for every v of 0 ... 255.
constexpr uint32 kLevelScale = 1286;

// A pixel read as one little-endian word: blue in bits 0-7, green 8-15, red
// 16-23. The widened channels: the top five bits of each, with the top
// three bits of red in the low bits of all three, those of green in red's
// and those of blue in green's.
inline uint8 WebSafeIndex(uint32 pixel)
{
	uint32 lowRed = (pixel >> 21) & 7;
	uint32 lowGreen = (pixel >> 13) & 7;
	uint32 lowBlue = (pixel >> 5) & 7;
	uint32 red = ((pixel >> 16) & 0xF8) | lowRed | lowGreen;
	uint32 green = ((pixel >> 8) & 0xF8) | lowRed | lowBlue;
	uint32 blue = (pixel & 0xF8) | lowRed;
	auto level = [](uint32 value) { return ((value + 25) * kLevelScale) >> 16; };
	return uint8(36 * level(red) + 6 * level(green) + level(blue));
}

#ifdef __SSE2__
// The low or the high 16 bits of each 32-bit lane of a and b, as eight
// 16-bit lanes (a's first). The arithmetic shifts keep each value within
// the signed range, so the saturating pack copies them as they are.
inline __m128i LowHalves(__m128i a, __m128i b)
{
	return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
		_mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}

inline __m128i HighHalves(__m128i a, __m128i b)
{
	return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
}

// WebSafeIndex of eight pixels, one per 16-bit lane: their green and blue
// bytes (green << 8 | blue) and their alpha and red bytes (alpha << 8 |
// red).
inline __m128i WebSafeIndices(__m128i greenBlue, __m128i alphaRed)
{
	const __m128i seven = _mm_set1_epi16(7);
	const __m128i top = _mm_set1_epi16(0xF8);
	const __m128i lowRed = _mm_and_si128(_mm_srli_epi16(alphaRed, 5), seven);
	const __m128i lowGreen = _mm_and_si128(_mm_srli_epi16(greenBlue, 13), seven);
	const __m128i lowBlue = _mm_and_si128(_mm_srli_epi16(greenBlue, 5), seven);
	__m128i red = _mm_or_si128(_mm_and_si128(alphaRed, top), _mm_or_si128(lowRed, lowGreen));
	__m128i green = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(greenBlue, 8), top),
		_mm_or_si128(lowRed, lowBlue));
	__m128i blue = _mm_or_si128(_mm_and_si128(greenBlue, top), lowRed);
	auto level = [](__m128i value) {
		return _mm_mulhi_epu16(_mm_add_epi16(value, _mm_set1_epi16(25)),
			_mm_set1_epi16(int16(kLevelScale)));
	};
	// 36 r + 6 g + b as 6 (6 r + g) + b.
	__m128i redGreen = _mm_add_epi16(_mm_mullo_epi16(level(red), _mm_set1_epi16(6)), level(green));
	return _mm_add_epi16(_mm_mullo_epi16(redGreen, _mm_set1_epi16(6)), level(blue));
}

inline __m128i Load(const uint8* at)
{
	return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
#endif

}  // namespace

void MapWebSafeRow(const uint8* pixels, uint8* indices, uint32 count)
{
	uint32 x = 0;
#ifdef __SSE2__
	for (; x + 16 <= count; x += 16) {
		const uint8* at = pixels + size_t(x) * 4;
		__m128i a = Load(at);
		__m128i b = Load(at + 16);
		__m128i c = Load(at + 32);
		__m128i d = Load(at + 48);
		__m128i first = WebSafeIndices(LowHalves(a, b), HighHalves(a, b));
		__m128i second = WebSafeIndices(LowHalves(c, d), HighHalves(c, d));
		// Every index is below 216: the pack never saturates.
		_mm_storeu_si128(reinterpret_cast<__m128i*>(indices + x), _mm_packus_epi16(first, second));
	}
#endif
	for (; x < count; x++) {
		const uint8* pixel = pixels + size_t(x) * 4;
		uint32 word = uint32(pixel[0]) | uint32(pixel[1]) << 8 | uint32(pixel[2]) << 16;
		indices[x] = WebSafeIndex(word);
	}
}
