#include "BitmapToGif.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <gif_lib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "BitmapHeader.h"
#include "BitmapRowReader.h"
#include "Checked.h"
#include "GifErrors.h"
#include "GifSettings.h"
#include "GifStreamAdapters.h"
#include "GraphicsDefs.h"
#include "GreyMapper.h"
#include "OptimizedMapper.h"
#include "PaletteMapper.h"
#include "WebSafePalette.h"

namespace {

// A GIF's logical screen and image sizes are 16-bit fields.
constexpr uint32 kMaxGifSide = 65535;

// What the writing handle's UserData points at. giflib 5 passes over the
// result of some of its writes (parts of the screen descriptor and of
// extension blocks, the trailer), so the output function notes a write that
// the stream refused or cut short: the operation during which it happened
// counts as failed, and from then on nothing goes out but the trailer of the
// close. The output then holds what was written before the failure.
struct WriterContext : GifStreamContext {
	bool writeFailed = false;   // a write was refused or cut short
	bool holding = false;       // writes are dropped until the close
};

// WriteToStream, noting failures as above.
int WriteNoted(GifFileType* gif, const GifByteType* buffer, int length)
{
	auto* context = static_cast<WriterContext*>(static_cast<GifStreamContext*>(gif->UserData));
	if (context->holding)
		return -1;
	int written = WriteToStream(gif, buffer, length);
	if (written != length) {
		context->writeFailed = true;
		context->holding = true;
	}
	return written;
}

// Owns a giflib writing handle. Its life: Open; the writing operations, where
// a failing one (giflib's result, or Failed) is recorded with NoteFailure
// while the handle still holds its code; Close, which writes the trailer byte
// and frees the handle. The destructor closes a handle that is still open.
class GifWriter {
public:
	GifWriter() = default;
	~GifWriter() { Close(); }
	GifWriter(const GifWriter&) = delete;
	GifWriter& operator=(const GifWriter&) = delete;

	// EGifOpen; writes nothing. On failure the pending error is set.
	bool Open(BPositionIO* stream)
	{
		fContext = WriterContext{};
		fContext.stream = stream;
		int error = 0;
		fGif = EGifOpen(static_cast<GifStreamContext*>(&fContext), WriteNoted, &error);
		if (fGif == nullptr) {
			SetPendingGifError(error != 0 ? error : E_GIF_ERR_NOT_ENOUGH_MEM);
			return false;
		}
		SetPendingGifError(0);
		return true;
	}

	GifFileType* Handle() const { return fGif; }

	// True when a write failed, whatever giflib made of it.
	bool Failed() const { return fContext.writeFailed; }

	void NoteFailure()
	{
		int code = fGif->Error;
		SetPendingGifError(code == 0 && fContext.writeFailed ? E_GIF_ERR_WRITE_FAILED : code);
	}

	// False when the close failed, the write of its trailer included; its
	// code becomes the pending error unless an earlier failure is already
	// pending.
	bool Close()
	{
		if (fGif == nullptr)
			return true;
		fContext.holding = false;
		fContext.writeFailed = false;
		int error = 0;
		int result = EGifCloseFile(fGif, &error);
		fGif = nullptr;
		if (result == GIF_OK && !fContext.writeFailed)
			return true;
		int pending = GifLastError();
		SetPendingGifError(pending != 0 ? pending
			: result != GIF_OK ? error : E_GIF_ERR_WRITE_FAILED);
		return false;
	}

private:
	WriterContext fContext;
	GifFileType* fGif = nullptr;
};

std::unique_ptr<ColorMapper> MakeMapper(const GifSettings& settings, BPositionIO* source,
	const BitmapExtent& extent, uint32 rowBytes)
{
	std::unique_ptr<ColorMapper> mapper;
	switch (settings.palette) {
		case 0:
			mapper.reset(new (std::nothrow)
				PaletteMapper(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount));
			if (mapper)
				mapper->fTransparentIndex = kWebSafeColorCount;
			break;
		case 1:
			mapper.reset(new (std::nothrow) GreyMapper());
			break;
		case 2:
			mapper.reset(new (std::nothrow) OptimizedMapper(source, int32(extent.width),
				int32(extent.height), int32(rowBytes), settings.transparency != 0));
			break;
		case 3: {
			const color_map* system = system_colors();
			mapper.reset(new (std::nothrow)
				PaletteMapper(system->color_list, system->index_map, kColorMapEntries));
			if (mapper)
				mapper->fTransparentIndex = B_TRANSPARENT_8_BIT;
			break;
		}
	}
	return mapper;
}

// An error triple: blue, green, red and a fourth lane, in the byte order of
// a pixel, as the four 16-bit lanes of the lower half of a 128-bit vector
// whose upper half stays 0. An error is the difference of two 8-bit values,
// and the weighted sum of four of them is at most 16 x 255 in size, so 16
// bits hold everything, and the clamp is one minimum and one maximum. The
// fourth lane carries the pixels' alphas along, which saves masking them
// out: it stays within 0 ... 255 and is never read. The buffers hold the
// lower halves, 8 bytes a triple.
typedef int16 ErrorTriple __attribute__((vector_size(16)));
constexpr size_t kTripleBytes = 8;

// Rows read and mapped together (see EncodeRowsIn), and the columns by which
// each row of a dithered group trails the row above. Eight rows, stepped as
// four pairs, keep enough independent work going to hide the latency of each
// row's chain.
constexpr uint32 kRowGroup = 8;
constexpr uint32 kRowLag = 3;

// The triple stored at bytes, the upper half 0.
inline ErrorTriple LoadTriple(const uint8* bytes)
{
#ifdef __SSE2__
	return ErrorTriple(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
#else
	ErrorTriple triple = {};
	memcpy(&triple, bytes, kTripleBytes);
	return triple;
#endif
}

inline void StoreTriple(uint8* bytes, ErrorTriple triple)
{
#ifdef __SSE2__
	_mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), __m128i(triple));
#else
	memcpy(bytes, &triple, kTripleBytes);
#endif
}

// The four bytes of a pixel as a triple.
inline ErrorTriple LoadPixel(const uint8* pixel)
{
#ifdef __SSE2__
	int32 word;
	memcpy(&word, pixel, 4);
	return ErrorTriple(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128()));
#else
	return ErrorTriple{pixel[0], pixel[1], pixel[2], pixel[3], 0, 0, 0, 0};
#endif
}

// Blue, green and red of a triple whose lanes are 0 ... 255, in the bytes 0,
// 1 and 2 of the result (byte 3 is left over): one move out of the vector
// instead of three.
inline uint32 PackTriple(ErrorTriple triple)
{
#ifdef __SSE2__
	return uint32(_mm_cvtsi128_si32(_mm_packus_epi16(__m128i(triple), __m128i(triple))));
#else
	return uint32(triple[0]) | uint32(triple[1]) << 8 | uint32(triple[2]) << 16;
#endif
}

// ColorAddress of a triple whose lanes are 0 ... 255, computed in the vector:
// the five high bits of each channel, weighted by 1, 32 and 1024 and summed.
inline uint32 AddressOf(ErrorTriple triple)
{
#ifdef __SSE2__
	const __m128i weights = _mm_setr_epi16(1, 32, 1024, 0, 0, 0, 0, 0);
	// Blue + 32 green and 1024 red in the first two 32-bit lanes.
	__m128i parts = _mm_madd_epi16(_mm_srli_epi16(__m128i(triple), 3), weights);
	return uint32(_mm_cvtsi128_si32(_mm_add_epi32(parts, _mm_srli_epi64(parts, 32))));
#else
	return ColorAddress(uint8(triple[2]), uint8(triple[1]), uint8(triple[0]));
#endif
}

// How one pixel's colour becomes an index: a lookup in the mapper's index map
// where it has one, its MapColor otherwise.
// Two triples in one vector, the first in the lower half: the rows of a
// group are stepped in pairs, so that each vector operation serves two
// pixels.
typedef uint64 TriplePair __attribute__((vector_size(16)));

// A triple is read as the 8 bytes stored, never as part of a wider load: a
// load that spans two recent stores cannot take its bytes from them and
// waits for them to reach the cache, on the chain from pixel to pixel.
inline ErrorTriple LoadPair(const uint8* lower, const uint8* upper)
{
#ifdef __SSE2__
	__m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower)));
	return ErrorTriple(_mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(upper))));
#else
	uint64 first;
	uint64 second;
	memcpy(&first, lower, kTripleBytes);
	memcpy(&second, upper, kTripleBytes);
	return ErrorTriple(TriplePair{first, second});
#endif
}

inline void StorePair(uint8* lower, uint8* upper, ErrorTriple pair)
{
#ifdef __SSE2__
	_mm_storel_epi64(reinterpret_cast<__m128i*>(lower), __m128i(pair));
	_mm_storeh_pd(reinterpret_cast<double*>(upper), _mm_castsi128_pd(__m128i(pair)));
#else
	TriplePair halves = TriplePair(pair);
	uint64 first = halves[0];
	uint64 second = halves[1];
	memcpy(lower, &first, kTripleBytes);
	memcpy(upper, &second, kTripleBytes);
#endif
}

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

// The four bytes of two pixels as a pair.
inline ErrorTriple LoadPixelPair(const uint8* lower, const uint8* upper)
{
#ifdef __SSE2__
	int32 first;
	int32 second;
	memcpy(&first, lower, 4);
	memcpy(&second, upper, 4);
	__m128i bytes = _mm_unpacklo_epi32(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(second));
	return ErrorTriple(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
	return JoinPair(LoadPixel(lower), LoadPixel(upper));
#endif
}

// AddressOf and PackTriple of both halves of a pair whose lanes are 0 ... 255.
struct PairParts {
	uint32 address[2];
	uint32 packed[2];
};

inline PairParts PartsOf(ErrorTriple pair)
{
#ifdef __SSE2__
	const __m128i weights = _mm_setr_epi16(1, 32, 1024, 0, 1, 32, 1024, 0);
	__m128i parts = _mm_madd_epi16(_mm_srli_epi16(__m128i(pair), 3), weights);
	// The addresses in the 32-bit lanes 0 and 2; they fit in 16 bits.
	__m128i sums = _mm_add_epi32(parts, _mm_srli_epi64(parts, 32));
	__m128i bytes = _mm_packus_epi16(__m128i(pair), __m128i(pair));
	return PairParts{{uint32(_mm_cvtsi128_si32(sums)), uint32(_mm_extract_epi16(sums, 4))},
		{uint32(_mm_cvtsi128_si32(bytes)), uint32(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)))}};
#else
	ErrorTriple lower = LowerHalf(pair);
	ErrorTriple upper = UpperHalf(pair);
	return PairParts{{AddressOf(lower), AddressOf(upper)},
		{PackTriple(lower), PackTriple(upper)}};
#endif
}

// A dithered colour comes as its ColorAddress and its channels packed by
// PackTriple; the lookup takes what it needs, the rest is never computed.
struct TableLookup {
	const uint8* map;
	uint8 operator()(uint8 red, uint8 green, uint8 blue) const
	{
		return map[ColorAddress(red, green, blue)];
	}

	uint8 At(uint32 address, uint32) const { return map[address]; }
};

struct MapperLookup {
	const ColorMapper* mapper;
	uint8 operator()(uint8 red, uint8 green, uint8 blue) const
	{
		return mapper->MapColor(red, green, blue);
	}

	uint8 At(uint32, uint32 packed) const
	{
		return mapper->MapColor(uint8(packed >> 16), uint8(packed >> 8), uint8(packed));
	}
};

// How the transparency setting picks the transparent pixels; any mode but
// the three known ones maps nothing: every pixel gets index 0.
enum TransparencyMode { kNoTransparency, kChromaKey, kAlphaThreshold, kUnknownMode };

TransparencyMode ModeOf(int32 transparency)
{
	switch (transparency) {
		case 0:
			return kNoTransparency;
		case 1:
			return kChromaKey;
		case 2:
			return kAlphaThreshold;
		default:
			return kUnknownMode;
	}
}

// The working state of one translation's pixel rows.
//
// The dithering errors are kept as whole numbers: every error is the
// difference of two 8-bit values, so the float triples the algorithm speaks of
// always hold integers, and the double sum 7/16 L + 1/16 U0 + 5/16 U1 +
// 3/16 U2 is exactly (7 L + U0 + 5 U1 + 3 U2) / 16, truncated toward zero.
class RowEncoder {
public:
	RowEncoder(const GifSettings& settings, const ColorMapper& mapper, uint32 width)
		:
		fSettings(settings),
		fMapper(mapper),
		fWidth(width)
	{
	}

	// The error buffer (width + 2 triples, zeroed) and kRowGroup index rows.
	// B_OK or B_NO_MEMORY.
	status_t Allocate()
	{
		size_t triples;
		size_t errorBytes;
		size_t indices;
		if (!CheckedAdd(size_t(fWidth), size_t(2), &triples)
			|| !CheckedMul(triples, kTripleBytes, &errorBytes)
			|| !CheckedMul(size_t(fWidth), size_t(kRowGroup), &indices))
			return B_NO_MEMORY;
		fErrors.reset(new (std::nothrow) uint8[errorBytes]());
		fIndices.reset(new (std::nothrow) uint8[indices]());
		fEntries.reset(new (std::nothrow) uint8[kColorMapEntries * kTripleBytes]);
		if (!fErrors || !fIndices || !fEntries)
			return B_NO_MEMORY;
		// The table entries as triples, for the errors.
		for (int32 i = 0; i < kColorMapEntries; i++) {
			const GifColorType& entry = fMapper.fColorMap.Colors[i];
			const int16 triple[4] = {entry.Blue, entry.Green, entry.Red, 0};
			memcpy(fEntries.get() + i * kTripleBytes, triple, kTripleBytes);
		}
		return B_OK;
	}

	// Maps count (1 ... kRowGroup) consecutive rows of blue, green, red, alpha
	// pixels into indices, with the same result as one row after the other.
	// Row r's pixels start at pixels + r * pixelStride, its indices at
	// indices + r * width.
	void EncodeRows(const uint8* pixels, size_t pixelStride, uint8* indices, uint32 count)
	{
		Rows rows{pixels, pixelStride, indices, fWidth, fErrors.get(), fEntries.get()};
		if (const uint8* map = fMapper.IndexMap(); map != nullptr)
			EncodeRowsWith(TableLookup{map}, rows, count);
		else
			EncodeRowsWith(MapperLookup{&fMapper}, rows, count);
	}

	uint8* IndexRows() const { return fIndices.get(); }

private:
	// The rows of a group and the buffers, held in a local object: the
	// stores of indices and errors, being bytes, could otherwise change any
	// member as far as the compiler knows, and it would read the buffers'
	// addresses again after each of them.
	struct Rows {
		const uint8* pixels;
		size_t pixelStride;
		uint8* indices;
		size_t indexStride;
		uint8* errors;
		const uint8* entries;

		const uint8* Pixel(uint32 r, uint32 x) const
		{
			return pixels + r * pixelStride + size_t(x) * 4;
		}

		uint8* Index(uint32 r, uint32 x) const { return indices + r * indexStride + x; }
	};

	template<typename Lookup>
	void EncodeRowsWith(Lookup lookup, const Rows& rows, uint32 count)
	{
		switch (ModeOf(fSettings.transparency)) {
			case kNoTransparency:
				return EncodeRowsIn<Lookup, kNoTransparency>(lookup, rows, count);
			case kChromaKey:
				return EncodeRowsIn<Lookup, kChromaKey>(lookup, rows, count);
			case kAlphaThreshold:
				return EncodeRowsIn<Lookup, kAlphaThreshold>(lookup, rows, count);
			case kUnknownMode:
				return EncodeRowsIn<Lookup, kUnknownMode>(lookup, rows, count);
		}
	}

	template<typename Lookup, TransparencyMode kMode>
	void EncodeRowsIn(Lookup lookup, const Rows& rows, uint32 count)
	{
		if (fSettings.dither == 0) {
			for (uint32 r = 0; r < count; r++) {
				const uint8* pixel = rows.Pixel(r, 0);
				uint8* index = rows.Index(r, 0);
				for (uint32 x = 0; x < fWidth; x++, pixel += 4) {
					index[x]
						= Index<Lookup, kMode>(lookup, pixel[2], pixel[1], pixel[0], pixel[3]);
				}
			}
			return;
		}
		// Each dithered pixel waits for the one to its left, so one row is a
		// single long chain of dependent steps. The rows of a group run as a
		// wavefront instead, each kRowLag columns behind the row above: pixel
		// x of a row needs the errors of columns up to x + 1 of the row above,
		// stored when that row did column x + 2, and the row above no longer
		// reads triple x when this row overwrites it. The chains of the rows
		// then overlap in the processor.
		ErrorTriple left[kRowGroup] = {};
		uint32 steps = fWidth + kRowLag * (count - 1);
		uint32 step = 0;
		// Where every row of a full group has a column, the rows are stepped
		// by an unrolled loop without tests, their left errors in registers.
		constexpr uint32 kFullFrom = kRowLag * (kRowGroup - 1);
		if (count == kRowGroup && fWidth > kFullFrom) {
			for (; step < kFullFrom; step++)
				DitherStep<Lookup, kMode>(lookup, rows, count, step, left);
			DitherFullSteps<Lookup, kMode>(lookup, rows, step, fWidth, left,
				std::make_integer_sequence<uint32, kRowGroup / 2>());
			step = fWidth;
		}
		for (; step < steps; step++)
			DitherStep<Lookup, kMode>(lookup, rows, count, step, left);
	}

	// Steps from ... to - 1 with every row of the group, in pairs (see
	// DitherPair); the result is that of DitherStep, as a row needs nothing
	// that another row does in the same step, whatever their order. The left errors are copied into a local array
	// used only at constant places, which the compiler keeps in registers.
	template<typename Lookup, TransparencyMode kMode, uint32... kPairs>
	void DitherFullSteps(Lookup lookup, const Rows& rows, uint32 from, uint32 to,
		ErrorTriple* left, std::integer_sequence<uint32, kPairs...>)
	{
		constexpr uint32 kHalf = kRowGroup / 2;
		ErrorTriple held[kHalf] = {JoinPair(left[kPairs], left[kPairs + kHalf])...};
		// A copy of its own, which no store of a byte can reach.
		const Rows local = rows;
		for (uint32 step = from; step < to; step++)
			(DitherPair<Lookup, kMode>(lookup, local, kPairs, step, held[kPairs]), ...);
		((left[kPairs] = LowerHalf(held[kPairs]), left[kPairs + kHalf] = UpperHalf(held[kPairs])),
			...);
	}

	// One step of the wavefront: the rows that have a column at this step.
	template<typename Lookup, TransparencyMode kMode>
	void DitherStep(Lookup lookup, const Rows& rows, uint32 count, uint32 step,
		ErrorTriple* left)
	{
		for (uint32 r = 0; r < count; r++) {
			if (step < kRowLag * r)
				break;
			uint32 x = step - kRowLag * r;
			if (x < fWidth)
				DitherPixel<Lookup, kMode>(lookup, rows, r, x, left[r]);
		}
	}

	template<typename Lookup, TransparencyMode kMode>
	uint8 Index(Lookup lookup, uint8 red, uint8 green, uint8 blue, uint8 alpha) const
	{
		if constexpr (kMode == kNoTransparency) {
			return lookup(red, green, blue);
		} else if constexpr (kMode == kChromaKey) {
			// The key's alpha and the pixel's play no part.
			const rgb_color& key = fSettings.chromakey;
			return red == key.red && green == key.green && blue == key.blue
				? fMapper.fTransparentIndex : lookup(red, green, blue);
		} else if constexpr (kMode == kAlphaThreshold) {
			return int32(alpha) < fSettings.threshold
				? fMapper.fTransparentIndex : lookup(red, green, blue);
		} else {
			return 0;
		}
	}

	// Index of a dithered colour, as Index does it.
	template<typename Lookup, TransparencyMode kMode>
	uint8 DitheredIndex(Lookup lookup, uint32 address, uint32 packed, uint8 alpha) const
	{
		if constexpr (kMode == kNoTransparency) {
			return lookup.At(address, packed);
		} else if constexpr (kMode == kChromaKey) {
			const rgb_color& key = fSettings.chromakey;
			uint32 keyPacked = uint32(key.blue) | uint32(key.green) << 8 | uint32(key.red) << 16;
			return (packed & 0x00FFFFFF) == keyPacked
				? fMapper.fTransparentIndex : lookup.At(address, packed);
		} else if constexpr (kMode == kAlphaThreshold) {
			return int32(alpha) < fSettings.threshold
				? fMapper.fTransparentIndex : lookup.At(address, packed);
		} else {
			return 0;
		}
	}

	// The dithered colour of a pixel from its bytes, its left error and the
	// errors above it (see DitherPixel); for pairs too.
	static ErrorTriple Dithered(ErrorTriple pixel, ErrorTriple left, ErrorTriple u0,
		ErrorTriple u1, ErrorTriple u2)
	{
		// The multiplications are shifts and additions, which are quicker.
		ErrorTriple sum = ((left << 3) - left) + (u0 + (u1 << 2) + u1 + (u2 << 1) + u2);
		// Division by 16 truncated toward zero.
		ErrorTriple value = pixel + ((sum + ((sum >> 15) & 15)) >> 4);
		// Clamped to 0 ... 255.
		value = value < 0 ? 0 : value;
		return value > 255 ? 255 : value;
	}

	// DitherPixel for the rows pair and pair + kRowGroup / 2 at once. Always
	// inlined, as the steps' loops are the whole point.
	template<typename Lookup, TransparencyMode kMode>
	[[gnu::always_inline]] void DitherPair(Lookup lookup, const Rows& rows, uint32 pair, uint32 step,
		ErrorTriple& left)
	{
		const uint32 rowB = pair + kRowGroup / 2;
		const uint32 xA = step - kRowLag * pair;
		const uint32 xB = step - kRowLag * rowB;
		const uint8* pixelA = rows.Pixel(pair, xA);
		const uint8* pixelB = rows.Pixel(rowB, xB);
		uint8* aboveA = rows.errors + size_t(xA) * kTripleBytes;
		uint8* aboveB = rows.errors + size_t(xB) * kTripleBytes;
		ErrorTriple value = Dithered(LoadPixelPair(pixelA, pixelB), left,
			LoadPair(aboveA, aboveB),
			LoadPair(aboveA + kTripleBytes, aboveB + kTripleBytes),
			LoadPair(aboveA + 2 * kTripleBytes, aboveB + 2 * kTripleBytes));
		StorePair(aboveA, aboveB, left);
		PairParts parts = PartsOf(value);
		uint8 indexA = DitheredIndex<Lookup, kMode>(lookup, parts.address[0], parts.packed[0],
			pixelA[3]);
		uint8 indexB = DitheredIndex<Lookup, kMode>(lookup, parts.address[1], parts.packed[1],
			pixelB[3]);
		*rows.Index(pair, xA) = indexA;
		*rows.Index(rowB, xB) = indexB;
		left = value - LoadPair(rows.entries + size_t(indexA) * kTripleBytes,
			rows.entries + size_t(indexB) * kTripleBytes);
	}

	template<typename Lookup, TransparencyMode kMode>
	[[gnu::always_inline]] void DitherPixel(Lookup lookup, const Rows& rows, uint32 r, uint32 x, ErrorTriple& left)
	{
		const uint8* pixel = rows.Pixel(r, x);
		// Floyd-Steinberg weights, gathered at the receiving pixel: the left
		// error and the errors of columns x - 1, x, x + 1 of the row above
		// (triples x, x + 1, x + 2), for the three channels at once.
		uint8* above = rows.errors + size_t(x) * kTripleBytes;
		ErrorTriple value = Dithered(LoadPixel(pixel), left, LoadTriple(above),
			LoadTriple(above + kTripleBytes), LoadTriple(above + 2 * kTripleBytes));
		// Triple x now holds this row's error of column x - 1.
		StoreTriple(above, left);

		uint8 index = DitheredIndex<Lookup, kMode>(lookup, AddressOf(value), PackTriple(value),
			pixel[3]);
		*rows.Index(r, x) = index;
		// Transparent pixels pass on their error too, taken against the colour
		// of their index.
		left = value - LoadTriple(rows.entries + size_t(index) * kTripleBytes);
	}

	const GifSettings& fSettings;
	const ColorMapper& fMapper;
	uint32 fWidth;
	std::unique_ptr<uint8[]> fErrors;
	std::unique_ptr<uint8[]> fEntries;
	std::unique_ptr<uint8[]> fIndices;
};

// The index rows of an interlaced image, in blocks of kHeldBlockRows rows
// allocated when their first row is asked for. A group of rows mapped
// together starts at a multiple of kRowGroup, so it lies in one block, its
// rows width bytes apart.
constexpr uint32 kHeldBlockRows = 64;
static_assert(kHeldBlockRows % kRowGroup == 0);

class HeldRows {
public:
	explicit HeldRows(uint32 width) : fWidth(width) {}

	// Row y, or null when memory for its block cannot be had. Rows are asked
	// for in order the first time.
	uint8* Row(uint32 y)
	{
		size_t block = y / kHeldBlockRows;
		try {
			if (block >= fBlocks.size()) {
				size_t size;
				if (!CheckedMul(size_t(fWidth), size_t(kHeldBlockRows), &size))
					return nullptr;
				fBlocks.emplace_back(new (std::nothrow) uint8[size]);
				if (!fBlocks.back())
					return nullptr;
			}
		} catch (const std::bad_alloc&) {
			return nullptr;
		}
		return fBlocks[block].get() + size_t(y % kHeldBlockRows) * fWidth;
	}

private:
	uint32 fWidth;
	std::vector<std::unique_ptr<uint8[]>> fBlocks;
};

// What ended the writing of the image.
struct Outcome {
	status_t status = B_OK;     // a status named by the failing step
	bool giflibFailed = false;  // a giflib operation failed: its error decides
};

Outcome Fail(status_t status)
{
	return Outcome{status, false};
}

Outcome GiflibFailed(GifWriter& writer)
{
	writer.NoteFailure();
	return Outcome{B_ERROR, true};
}

Outcome WriteImage(GifWriter& writer, const GifSettings& settings, ColorMapper& mapper,
	BPositionIO* source, const BitmapExtent& extent, uint32 rowBytes)
{
	const uint32 width = extent.width;
	const uint32 height = extent.height;
	const bool interlace = settings.interlace != 0;

	RowEncoder encoder(settings, mapper, width);
	BitmapRowReader rows(source, width, rowBytes, kRowGroup);
	if (encoder.Allocate() != B_OK || rows.InitCheck() != B_OK)
		return Fail(B_NO_MEMORY);
	// Interlaced output holds every index row until the last is computed. The
	// rows are held in blocks obtained as the rows arrive, so memory follows
	// the rows really produced, not the height a header claims.
	// The first block is obtained before anything is written.
	HeldRows held(width);
	if (interlace && held.Row(0) == nullptr)
		return Fail(B_NO_MEMORY);

	GifFileType* gif = writer.Handle();
	EGifSetGifVersion(gif, true);
	if (EGifPutScreenDesc(gif, int(width), int(height), 8, 0, &mapper.fColorMap) != GIF_OK
		|| writer.Failed())
		return GiflibFailed(writer);
	if (settings.transparency != 0) {
		// Graphic control block: packed flags (transparent colour flag set,
		// disposal 0, no user input), delay 0 (little-endian), the
		// transparent colour index.
		const GifByteType control[4] = {0x01, 0x00, 0x00, mapper.fTransparentIndex};
		if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK
			|| writer.Failed())
			return GiflibFailed(writer);
	}
	if (EGifPutImageDesc(gif, 0, 0, int(width), int(height), interlace, nullptr) != GIF_OK
		|| writer.Failed())
		return GiflibFailed(writer);

	// giflib masks each row it is given in place: the rows passed are ours.
	// The rows are read and mapped in groups; a failing read ends the
	// translation after the rows before it are written.
	for (uint32 y = 0; y < height;) {
		uint32 count = std::min(kRowGroup, height - y);
		status_t readStatus = B_OK;
		uint32 got = 0;
		// The group's rows lie one after the other in the reader's slots and
		// in the index rows (the encoder's, or one block of the held ones).
		uint8* indices = nullptr;
		for (; got < count; got++) {
			if (readStatus = rows.ReadRow(got); readStatus != B_OK)
				break;
			uint8* row = interlace ? held.Row(y + got) : encoder.IndexRows() + size_t(got) * width;
			if (row == nullptr)
				return Fail(B_NO_MEMORY);
			if (got == 0)
				indices = row;
		}
		// EncodeRows takes 1 ... kRowGroup rows: a group whose first read
		// failed has none to map.
		if (got > 0)
			encoder.EncodeRows(rows.Pixels(0), rows.SlotStride(), indices, got);
		for (uint32 r = 0; r < got && !interlace; r++) {
			if (EGifPutLine(gif, indices + size_t(r) * width, int(width)) != GIF_OK
				|| writer.Failed())
				return GiflibFailed(writer);
		}
		if (readStatus != B_OK)
			return Fail(readStatus);
		y += got;
	}
	if (interlace) {
		// The four passes: every eighth row from 0, every eighth from 4,
		// every fourth from 2, every second from 1.
		static constexpr uint32 kStart[4] = {0, 4, 2, 1};
		static constexpr uint32 kStep[4] = {8, 8, 4, 2};
		for (int pass = 0; pass < 4; pass++) {
			for (uint32 y = kStart[pass]; y < height; y += kStep[pass]) {
				if (EGifPutLine(gif, held.Row(y), int(width)) != GIF_OK || writer.Failed())
					return GiflibFailed(writer);
			}
		}
	}
	return Outcome{};
}

}  // namespace

status_t BitmapToGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension)
{
	if (inSource == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;

	GifSettings settings;
	LoadSettings(&settings);
	ApplyExtensionSettings(ioExtension, &settings);

	BitmapHeader header;
	ssize_t got = ReadBitmapHeader(inSource, &header);
	if (got < 0)
		return status_t(got);
	if (size_t(got) < kBitmapHeaderSize)
		return B_NO_TRANSLATOR;
	if (header.colorSpace != B_RGB32 && header.colorSpace != B_RGBA32)
		return B_NO_TRANSLATOR;
	// Translate may come without Identify: the header gets the same test
	// before any size taken from it is used.
	BitmapExtent extent;
	if (CheckBitmapHeader(header, &extent) != B_OK || header.rowBytes > uint32(INT32_MAX))
		return B_ILLEGAL_DATA;
	if (extent.width > kMaxGifSide || extent.height > kMaxGifSide)
		return B_NO_TRANSLATOR;
	// No mapper exists for other palette codes, and a GIF without a colour
	// table is no use to anyone: refused before anything is written.
	if (settings.palette < 0 || settings.palette > 3)
		return B_BAD_VALUE;

	GifWriter writer;
	if (!writer.Open(outDestination))
		return GifErrorToStatus();

	Outcome outcome;
	{
		std::unique_ptr<ColorMapper> mapper
			= MakeMapper(settings, inSource, extent, header.rowBytes);
		status_t status = mapper ? mapper->InitCheck() : B_NO_MEMORY;
		if (status != B_OK)
			outcome = Fail(status);
		else
			outcome = WriteImage(writer, settings, *mapper, inSource, extent, header.rowBytes);
	}
	bool closed = writer.Close();
	if (outcome.giflibFailed)
		return GifErrorToStatus();
	if (outcome.status != B_OK)
		return outcome.status;
	return closed ? B_OK : GifErrorToStatus();
}
