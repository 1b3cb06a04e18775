#include "RowEncoder.h"

#include <new>
#include <utility>

#include "Checked.h"
#include "DitherLanes.h"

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
		if (const uint8* map = fMapper.IndexMap(); map != nullptr)
			EncodeRowsWith(TableLookup{map}, rows, count);
		else
			EncodeRowsWith(MapperLookup{&fMapper}, rows, count);
	}

private:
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
	// that another row does in the same step, whatever their order. The left
	// errors are copied into a local array used only at constant places,
	// which the compiler keeps in registers.
	template<typename Lookup, TransparencyMode kMode, uint32... kPairs>
	void DitherFullSteps(Lookup lookup, const Rows& rows, uint32 from, uint32 to, ErrorTriple* left,
		std::integer_sequence<uint32, kPairs...>)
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
	void DitherStep(Lookup lookup, const Rows& rows, uint32 count, uint32 step, ErrorTriple* left)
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

	// The dithered colour of a pixel from its bytes, its left error and the
	// errors above it (see DitherPixel); for pairs too.
	static ErrorTriple Dithered(ErrorTriple pixel, ErrorTriple left, ErrorTriple u0, ErrorTriple u1,
		ErrorTriple u2)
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
	[[gnu::always_inline]] void DitherPair(Lookup lookup, const Rows& rows, uint32 pair,
		uint32 step, ErrorTriple& left)
	{
		const uint32 rowB = pair + kRowGroup / 2;
		const uint32 xA = step - kRowLag * pair;
		const uint32 xB = step - kRowLag * rowB;
		const uint8* pixelA = rows.Pixel(pair, xA);
		const uint8* pixelB = rows.Pixel(rowB, xB);
		uint8* aboveA = rows.errors + size_t(xA) * kTripleBytes;
		uint8* aboveB = rows.errors + size_t(xB) * kTripleBytes;
		ErrorTriple value
			= Dithered(Lanes::LoadPixelPair(pixelA, pixelB), left, Lanes::LoadPair(aboveA, aboveB),
				Lanes::LoadPair(aboveA + kTripleBytes, aboveB + kTripleBytes),
				Lanes::LoadPair(aboveA + 2 * kTripleBytes, aboveB + 2 * kTripleBytes));
		Lanes::StorePair(aboveA, aboveB, left);
		PairParts parts = Lanes::PartsOf(value);
		uint8 indexA
			= DitheredIndex<Lookup, kMode>(lookup, parts.address[0], parts.packed[0], pixelA[3]);
		uint8 indexB
			= DitheredIndex<Lookup, kMode>(lookup, parts.address[1], parts.packed[1], pixelB[3]);
		*rows.Index(pair, xA) = indexA;
		*rows.Index(rowB, xB) = indexB;
		left = value
			- Lanes::LoadPair(rows.entries + size_t(indexA) * kTripleBytes,
				rows.entries + size_t(indexB) * kTripleBytes);
	}

	template<typename Lookup, TransparencyMode kMode>
	[[gnu::always_inline]] void DitherPixel(Lookup lookup, const Rows& rows, uint32 r, uint32 x,
		ErrorTriple& left)
	{
		const uint8* pixel = rows.Pixel(r, x);
		// Floyd-Steinberg weights, gathered at the receiving pixel: the left
		// error and the errors of columns x - 1, x, x + 1 of the row above
		// (triples x, x + 1, x + 2), for the three channels at once.
		uint8* above = rows.errors + size_t(x) * kTripleBytes;
		ErrorTriple value = Dithered(Lanes::LoadPixel(pixel), left, Lanes::LoadTriple(above),
			Lanes::LoadTriple(above + kTripleBytes), Lanes::LoadTriple(above + 2 * kTripleBytes));
		// Triple x now holds this row's error of column x - 1.
		Lanes::StoreTriple(above, left);

		uint8 index = DitheredIndex<Lookup, kMode>(lookup, Lanes::AddressOf(value),
			Lanes::PackTriple(value), pixel[3]);
		*rows.Index(r, x) = index;
		// Transparent pixels pass on their error too, taken against the colour
		// of their index.
		left = value - Lanes::LoadTriple(rows.entries + size_t(index) * kTripleBytes);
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
