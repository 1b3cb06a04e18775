// The vector operations of the dithering kernels (RowEncoder), in two sets
// with the same results: SSE2 intrinsics where the processor has them, and
// portable code on the compiler's vector types for every other processor.
// Both are compiled wherever SSE2 exists, so the portable set is built and
// compared with the other on every machine that builds the add-on.
//
// An error triple: blue, green, red and a fourth lane, in the byte order of
// a pixel, as the four 16-bit lanes of the lower half of a 128-bit vector
// whose upper half stays 0. An error is the difference of two 8-bit values,
// and the weighted sum of four of them is at most 16 x 255 in size, so 16
// bits hold everything, and the clamp is one minimum and one maximum. The
// fourth lane carries the pixels' alphas along, which saves masking them
// out: it stays within 0 ... 255 and is never read. The buffers hold the
// lower halves, 8 bytes a triple.
//
// A pair holds two triples in one vector, the first in the lower half: the
// rows of a group are stepped in pairs, so that each vector operation serves
// two pixels.
#ifndef DITHER_LANES_H
#define DITHER_LANES_H

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ColorMapper.h"
#include "SupportDefs.h"

typedef int16 ErrorTriple __attribute__((vector_size(16)));
typedef uint64 TriplePair __attribute__((vector_size(16)));
constexpr size_t kTripleBytes = 8;

// AddressOf and PackTriple of both halves of a pair whose lanes are 0 ... 255.
struct PairParts {
	uint32 address[2];
	uint32 packed[2];
};

inline ErrorTriple JoinPair(ErrorTriple lower, ErrorTriple upper)
{
	return ErrorTriple(TriplePair{TriplePair(lower)[0], TriplePair(upper)[0]});
}

inline ErrorTriple LowerHalf(ErrorTriple pair)
{
	return ErrorTriple(TriplePair{TriplePair(pair)[0], 0});
}

inline ErrorTriple UpperHalf(ErrorTriple pair)
{
	return ErrorTriple(TriplePair{TriplePair(pair)[1], 0});
}

// The set every processor has.
struct PortableLanes {
	// The triple stored at bytes, the upper half 0.
	static ErrorTriple LoadTriple(const uint8* bytes)
	{
		ErrorTriple triple = {};
		memcpy(&triple, bytes, kTripleBytes);
		return triple;
	}

	static void StoreTriple(uint8* bytes, ErrorTriple triple)
	{
		memcpy(bytes, &triple, kTripleBytes);
	}

	// The four bytes of a pixel as a triple.
	static ErrorTriple LoadPixel(const uint8* pixel)
	{
		return ErrorTriple{pixel[0], pixel[1], pixel[2], pixel[3], 0, 0, 0, 0};
	}

	// Blue, green and red of a triple whose lanes are 0 ... 255, in the bytes
	// 0, 1 and 2 of the result (byte 3 is left over).
	static uint32 PackTriple(ErrorTriple triple)
	{
		return uint32(triple[0]) | uint32(triple[1]) << 8 | uint32(triple[2]) << 16;
	}

	// ColorAddress of a triple whose lanes are 0 ... 255.
	static uint32 AddressOf(ErrorTriple triple)
	{
		return ColorAddress(uint8(triple[2]), uint8(triple[1]), uint8(triple[0]));
	}

	// A triple is read as the 8 bytes stored, never as part of a wider load:
	// a load that spans two recent stores cannot take its bytes from them and
	// waits for them to reach the cache, on the chain from pixel to pixel.
	static ErrorTriple LoadPair(const uint8* lower, const uint8* upper)
	{
		uint64 first;
		uint64 second;
		memcpy(&first, lower, kTripleBytes);
		memcpy(&second, upper, kTripleBytes);
		return ErrorTriple(TriplePair{first, second});
	}

	static void StorePair(uint8* lower, uint8* upper, ErrorTriple pair)
	{
		TriplePair halves = TriplePair(pair);
		uint64 first = halves[0];
		uint64 second = halves[1];
		memcpy(lower, &first, kTripleBytes);
		memcpy(upper, &second, kTripleBytes);
	}

	// The four bytes of two pixels as a pair.
	static ErrorTriple LoadPixelPair(const uint8* lower, const uint8* upper)
	{
		return JoinPair(LoadPixel(lower), LoadPixel(upper));
	}

	static PairParts PartsOf(ErrorTriple pair)
	{
		ErrorTriple lower = LowerHalf(pair);
		ErrorTriple upper = UpperHalf(pair);
		return PairParts{{AddressOf(lower), AddressOf(upper)},
			{PackTriple(lower), PackTriple(upper)}};
	}
};

#ifdef __SSE2__
// The same with SSE2: one move in or out of the vector where the portable
// set moves lane by lane.
struct Sse2Lanes {
	static ErrorTriple LoadTriple(const uint8* bytes)
	{
		return ErrorTriple(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
	}

	static void StoreTriple(uint8* bytes, ErrorTriple triple)
	{
		_mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), __m128i(triple));
	}

	static ErrorTriple LoadPixel(const uint8* pixel)
	{
		int32 word;
		memcpy(&word, pixel, 4);
		return ErrorTriple(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128()));
	}

	static uint32 PackTriple(ErrorTriple triple)
	{
		return uint32(_mm_cvtsi128_si32(_mm_packus_epi16(__m128i(triple), __m128i(triple))));
	}

	// The five high bits of each channel, weighted by 1, 32 and 1024 and
	// summed, in the vector.
	static uint32 AddressOf(ErrorTriple triple)
	{
		const __m128i weights = _mm_setr_epi16(1, 32, 1024, 0, 0, 0, 0, 0);
		// Blue + 32 green and 1024 red in the first two 32-bit lanes.
		__m128i parts = _mm_madd_epi16(_mm_srli_epi16(__m128i(triple), 3), weights);
		return uint32(_mm_cvtsi128_si32(_mm_add_epi32(parts, _mm_srli_epi64(parts, 32))));
	}

	static ErrorTriple LoadPair(const uint8* lower, const uint8* upper)
	{
		__m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower)));
		return ErrorTriple(
			_mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(upper))));
	}

	static void StorePair(uint8* lower, uint8* upper, ErrorTriple pair)
	{
		_mm_storel_epi64(reinterpret_cast<__m128i*>(lower), __m128i(pair));
		_mm_storeh_pd(reinterpret_cast<double*>(upper), _mm_castsi128_pd(__m128i(pair)));
	}

	static ErrorTriple LoadPixelPair(const uint8* lower, const uint8* upper)
	{
		int32 first;
		int32 second;
		memcpy(&first, lower, 4);
		memcpy(&second, upper, 4);
		__m128i bytes = _mm_unpacklo_epi32(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(second));
		return ErrorTriple(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
	}

	static PairParts PartsOf(ErrorTriple pair)
	{
		const __m128i weights = _mm_setr_epi16(1, 32, 1024, 0, 1, 32, 1024, 0);
		__m128i parts = _mm_madd_epi16(_mm_srli_epi16(__m128i(pair), 3), weights);
		// The addresses in the 32-bit lanes 0 and 2; they fit in 16 bits.
		__m128i sums = _mm_add_epi32(parts, _mm_srli_epi64(parts, 32));
		__m128i bytes = _mm_packus_epi16(__m128i(pair), __m128i(pair));
		return PairParts{{uint32(_mm_cvtsi128_si32(sums)), uint32(_mm_extract_epi16(sums, 4))},
			{uint32(_mm_cvtsi128_si32(bytes)),
				uint32(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)))}};
	}
};
#endif

#endif
