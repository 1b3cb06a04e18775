#include "RowEncoder.h"

#include <new>
#include <utility>

#include "Checked.h"
#include "DitherLanes.h"
#include "WebSafePalette.h"
#include "WebSafeRowMapping.h"

namespace {

// The columns by which each row of a dithered group trails the row above.
// Eight rows, stepped as four pairs, keep enough independent work going to
// hide the latency of each row's chain.
constexpr uint32 kRowLag = 3;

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
	switch (Transparency(transparency)) {
		case Transparency::None: return kNoTransparency;
		case Transparency::ChromaKey: return kChromaKey;
		case Transparency::Alpha: return kAlphaThreshold;
	}
	return kUnknownMode;
}

// The rows of a group and the buffers, held in a local object: the stores of
// indices and errors, being bytes, could otherwise change any member as far
// as the compiler knows, and it would read the buffers' addresses again
// after each of them.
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

// The kernels on one set of vector operations.
template<typename Lanes>
class RowKernel {
public:
	RowKernel(const GifSettings& settings, const ColorMapper& mapper, uint32 width) :
		fSettings(settings),
		fMapper(mapper),
		fWidth(width)
	{
	}

	void EncodeRows(const Rows& rows, uint32 count)
	{
		const uint8* map = fMapper.IndexMap();
		TransparencyMode mode = ModeOf(fSettings.transparency);
		if (map == kWebSafeIndexMap && fSettings.dither == 0 && mode != kUnknownMode)
			MapWebSafeRows(rows, count, mode);
		else if (map != nullptr)
			EncodeRowsWith(TableLookup{map}, rows, count);
		else
			EncodeRowsWith(MapperLookup{&fMapper}, rows, count);
	}

private:
	// The web-safe map undithered: each row's indices worked out
	// (WebSafeRowMapping.h), then its transparent pixels given the
	// transparent index, as Index does.
	void MapWebSafeRows(const Rows& rows, uint32 count, TransparencyMode mode)
	{
		for (uint32 r = 0; r < count; r++) {
			const uint8* pixel = rows.Pixel(r, 0);
			uint8* index = rows.Index(r, 0);
			MapWebSafeRow(pixel, index, fWidth);
			if (mode == kChromaKey) {
				const rgb_color& key = fSettings.chromakey;
				for (uint32 x = 0; x < fWidth; x++, pixel += 4) {
					if (pixel[2] == key.red && pixel[1] == key.green && pixel[0] == key.blue)
						index[x] = fMapper.fTransparentIndex;
				}
			} else if (mode == kAlphaThreshold) {
				for (uint32 x = 0; x < fWidth; x++, pixel += 4) {
					if (int32(pixel[3]) < fSettings.threshold)
						index[x] = fMapper.fTransparentIndex;
				}
			}
		}
	}

	template<typename Lookup>
	void EncodeRowsWith(Lookup lookup, const Rows& rows, uint32 count)
	{
		switch (ModeOf(fSettings.transparency)) {
			case kNoTransparency: return EncodeRowsIn<Lookup, kNoTransparency>(lookup, rows, count);
			case kChromaKey: return EncodeRowsIn<Lookup, kChromaKey>(lookup, rows, count);
			case kAlphaThreshold: return EncodeRowsIn<Lookup, kAlphaThreshold>(lookup, rows, count);
			case kUnknownMode: return EncodeRowsIn<Lookup, kUnknownMode>(lookup, rows, count);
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
					index[x] = Index<Lookup, kMode>(lookup, pixel[2], pixel[1], pixel[0], pixel[3]);
				}
			}
			return;
		}
		// Each dithered pixel waits for the one to its left, so one row is a
		// single long chain of dependent steps. The rows of a group run as a
		// wavefront instead, each kRowLag columns behind the row above: pixel
		// x of a row needs what the row above gives column x, stored when that
		// row did column x + 1, and the row above no longer reads triple x
		// when this row overwrites it. The chains of the rows then overlap in
		// the processor. Each row has one step more than it has columns: the
		// one after its last (Finish).
		ErrorTriple left[kRowGroup] = {};
		ErrorTriple before[kRowGroup] = {};
		uint32 steps = fWidth + 1 + kRowLag * (count - 1);
		uint32 step = 0;
		// Where every row of a full group has a column, the rows are stepped
		// by an unrolled loop without tests, their errors in registers.
		constexpr uint32 kFullFrom = kRowLag * (kRowGroup - 1);
		if (count == kRowGroup && fWidth > kFullFrom) {
			for (; step < kFullFrom; step++)
				DitherStep<Lookup, kMode>(lookup, rows, count, step, left, before);
			DitherFullSteps<Lookup, kMode>(lookup, rows, step, fWidth, left, before,
				std::make_integer_sequence<uint32, kRowGroup / 2>());
			step = fWidth;
		}
		for (; step < steps; step++)
			DitherStep<Lookup, kMode>(lookup, rows, count, step, left, before);
	}

	// Steps from ... to - 1 with every row of the group, in pairs (see
	// DitherPair); the result is that of DitherStep, as a row needs nothing
	// that another row does in the same step, whatever their order. The
	// errors are copied into local arrays used only at constant places,
	// which the compiler keeps in registers.
	template<typename Lookup, TransparencyMode kMode, uint32... kPairs>
	void DitherFullSteps(Lookup lookup, const Rows& rows, uint32 from, uint32 to, ErrorTriple* left,
		ErrorTriple* before, std::integer_sequence<uint32, kPairs...>)
	{
		constexpr uint32 kHalf = kRowGroup / 2;
		ErrorTriple heldLeft[kHalf] = {JoinPair(left[kPairs], left[kPairs + kHalf])...};
		ErrorTriple heldBefore[kHalf] = {JoinPair(before[kPairs], before[kPairs + kHalf])...};
		// A copy of its own, which no store of a byte can reach.
		const Rows local = rows;
		for (uint32 step = from; step < to; step++) {
			(DitherPair<Lookup, kMode>(lookup, local, kPairs, step, heldLeft[kPairs],
				 heldBefore[kPairs]),
				...);
		}
		((left[kPairs] = LowerHalf(heldLeft[kPairs]),
			 left[kPairs + kHalf] = UpperHalf(heldLeft[kPairs])),
			...);
		((before[kPairs] = LowerHalf(heldBefore[kPairs]),
			 before[kPairs + kHalf] = UpperHalf(heldBefore[kPairs])),
			...);
	}

	// One step of the wavefront: the rows that have a column at this step,
	// and those just past their last.
	template<typename Lookup, TransparencyMode kMode>
	void DitherStep(Lookup lookup, const Rows& rows, uint32 count, uint32 step, ErrorTriple* left,
		ErrorTriple* before)
	{
		for (uint32 r = 0; r < count; r++) {
			if (step < kRowLag * r)
				break;
			uint32 x = step - kRowLag * r;
			if (x < fWidth)
				DitherPixel<Lookup, kMode>(lookup, rows, r, x, left[r], before[r]);
			else if (x == fWidth)
				Finish(rows, left[r], before[r]);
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
				? fMapper.fTransparentIndex
				: lookup(red, green, blue);
		} else if constexpr (kMode == kAlphaThreshold) {
			return int32(alpha) < fSettings.threshold ? fMapper.fTransparentIndex
													  : lookup(red, green, blue);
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
			return (packed & 0x00FFFFFF) == keyPacked ? fMapper.fTransparentIndex
													  : lookup.At(address, packed);
		} else if constexpr (kMode == kAlphaThreshold) {
			return int32(alpha) < fSettings.threshold ? fMapper.fTransparentIndex
													  : lookup.At(address, packed);
		} else {
			return 0;
		}
	}

	// The dithered colour of a pixel from its bytes, its left error and what
	// the row above gives it (see DitherPixel); for pairs too.
	static ErrorTriple Dithered(ErrorTriple pixel, ErrorTriple left, ErrorTriple above)
	{
		// The multiplication is a shift and a subtraction, which are quicker.
		ErrorTriple sum = ((left << 3) - left) + above;
		// Division by 16 truncated toward zero.
		ErrorTriple value = pixel + ((sum + ((sum >> 15) & 15)) >> 4);
		// Clamped to 0 ... 255.
		value = value < 0 ? 0 : value;
		return value > 255 ? 255 : value;
	}

	// What a row gives column x - 1 of the row below, from its errors of
	// columns x - 2, x - 1 and x: weights 1, 5 and 3 (for pairs too).
	static ErrorTriple Given(ErrorTriple before, ErrorTriple left, ErrorTriple error)
	{
		return before + ((left << 2) + left) + ((error << 1) + error);
	}

	// DitherPixel for the rows pair and pair + kRowGroup / 2 at once. Always
	// inlined, as the steps' loops are the whole point.
	template<typename Lookup, TransparencyMode kMode>
	[[gnu::always_inline]] void DitherPair(Lookup lookup, const Rows& rows, uint32 pair,
		uint32 step, ErrorTriple& left, ErrorTriple& before)
	{
		const uint32 rowB = pair + kRowGroup / 2;
		const uint32 xA = step - kRowLag * pair;
		const uint32 xB = step - kRowLag * rowB;
		const uint8* pixelA = rows.Pixel(pair, xA);
		const uint8* pixelB = rows.Pixel(rowB, xB);
		uint8* aboveA = rows.errors + size_t(xA) * kTripleBytes;
		uint8* aboveB = rows.errors + size_t(xB) * kTripleBytes;
		ErrorTriple value = Dithered(Lanes::LoadPixelPair(pixelA, pixelB), left,
			Lanes::LoadPair(aboveA + kTripleBytes, aboveB + kTripleBytes));
		PairParts parts = Lanes::PartsOf(value);
		uint8 indexA
			= DitheredIndex<Lookup, kMode>(lookup, parts.address[0], parts.packed[0], pixelA[3]);
		uint8 indexB
			= DitheredIndex<Lookup, kMode>(lookup, parts.address[1], parts.packed[1], pixelB[3]);
		*rows.Index(pair, xA) = indexA;
		*rows.Index(rowB, xB) = indexB;
		ErrorTriple error = value
			- Lanes::LoadPair(rows.entries + size_t(indexA) * kTripleBytes,
				rows.entries + size_t(indexB) * kTripleBytes);
		Lanes::StorePair(aboveA, aboveB, Given(before, left, error));
		before = left;
		left = error;
	}

	// Floyd-Steinberg's weights, gathered at the receiving pixel: 7 of its
	// left error, and 1, 5 and 3 of the errors of columns x - 1, x and x + 1
	// of the row above, for the three channels at once. Each row hands the
	// row below the sum of those three for each column, in triple x + 1 for
	// column x: pixel x reads one triple, and once its own error is known,
	// puts what its row gives column x - 1 in triple x (left is the error of
	// column x - 1, before that of x - 2).
	template<typename Lookup, TransparencyMode kMode>
	[[gnu::always_inline]] void DitherPixel(Lookup lookup, const Rows& rows, uint32 r, uint32 x,
		ErrorTriple& left, ErrorTriple& before)
	{
		const uint8* pixel = rows.Pixel(r, x);
		uint8* above = rows.errors + size_t(x) * kTripleBytes;
		ErrorTriple value
			= Dithered(Lanes::LoadPixel(pixel), left, Lanes::LoadTriple(above + kTripleBytes));
		uint8 index = DitheredIndex<Lookup, kMode>(lookup, Lanes::AddressOf(value),
			Lanes::PackTriple(value), pixel[3]);
		*rows.Index(r, x) = index;
		// Transparent pixels pass on their error too, taken against the colour
		// of their index.
		ErrorTriple error = value - Lanes::LoadTriple(rows.entries + size_t(index) * kTripleBytes);
		Lanes::StoreTriple(above, Given(before, left, error));
		before = left;
		left = error;
	}

	// The step after a row's last column w - 1. The error of that column
	// reaches no pixel below (as it always has: the row below takes it as
	// 0), so it is taken back out of what the row gives column w - 2, and
	// column w - 1 below is given the error of column w - 2 alone.
	void Finish(const Rows& rows, ErrorTriple left, ErrorTriple before)
	{
		uint8* last = rows.errors + size_t(fWidth) * kTripleBytes;
		uint8* given = last - kTripleBytes;
		Lanes::StoreTriple(given, Lanes::LoadTriple(given) - ((left << 1) + left));
		Lanes::StoreTriple(last, before);
	}

	const GifSettings& fSettings;
	const ColorMapper& fMapper;
	uint32 fWidth;
};

}  // namespace

bool DitherLanesAvailable(DitherLanes lanes)
{
#ifdef __SSE2__
	return lanes == DitherLanes::kSse2Lanes || lanes == DitherLanes::kPortableLanes;
#else
	return lanes == DitherLanes::kPortableLanes;
#endif
}

RowEncoder::RowEncoder(const GifSettings& settings, const ColorMapper& mapper, uint32 width,
	DitherLanes lanes) :
	fSettings(settings),
	fMapper(mapper),
	fWidth(width),
	fLanes(DitherLanesAvailable(lanes) ? lanes : DitherLanes::kPortableLanes)
{
}

status_t RowEncoder::Allocate(bool savingErrors)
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
	fErrorBytes = errorBytes;
	if (savingErrors) {
		fSavedErrors.reset(new (std::nothrow) uint8[errorBytes]());
		if (!fSavedErrors)
			return B_NO_MEMORY;
	}
	// The table entries as triples, for the errors.
	for (int32 i = 0; i < kColorMapEntries; i++) {
		const GifColorType& entry = fMapper.fColorMap.Colors[i];
		const int16 triple[4] = {entry.Blue, entry.Green, entry.Red, 0};
		memcpy(fEntries.get() + i * kTripleBytes, triple, kTripleBytes);
	}
	return B_OK;
}

void RowEncoder::SaveErrors()
{
	memcpy(fSavedErrors.get(), fErrors.get(), fErrorBytes);
}

void RowEncoder::RestoreErrors()
{
	memcpy(fErrors.get(), fSavedErrors.get(), fErrorBytes);
}

void RowEncoder::EncodeRows(const uint8* pixels, size_t pixelStride, uint8* indices, uint32 count)
{
	Rows rows{pixels, pixelStride, indices, fWidth, fErrors.get(), fEntries.get()};
#ifdef __SSE2__
	if (fLanes == DitherLanes::kSse2Lanes) {
		RowKernel<Sse2Lanes>(fSettings, fMapper, fWidth).EncodeRows(rows, count);
		return;
	}
#endif
	RowKernel<PortableLanes>(fSettings, fMapper, fWidth).EncodeRows(rows, count);
}
