#include "BestQuantizer.h"

#include <cstring>
#include <memory>
#include <new>

#include "Checked.h"
#include "ImageQuantLibrary.h"
#include "ImageQuantThreads.h"

namespace {

// Owners of libimagequant's objects (made only once the library is open).
struct AttrDeleter {
	void operator()(liq_attr* attr) const { ImageQuant()->attrDestroy(attr); }
};
struct ImageDeleter {
	void operator()(liq_image* image) const { ImageQuant()->imageDestroy(image); }
};
struct ResultDeleter {
	void operator()(liq_result* result) const { ImageQuant()->resultDestroy(result); }
};

uint32 PackedColor(const uint8* pixel)
{
	return uint32(pixel[2]) << 16 | uint32(pixel[1]) << 8 | uint32(pixel[0]);
}

GifColorType EntryOf(uint32 packed)
{
	return GifColorType{GifByteType(packed >> 16), GifByteType(packed >> 8), GifByteType(packed)};
}

// The distinct colours of the opaque pixels while there are at most
// capacity of them, each with its table index (the order of first
// appearance). An open-addressed table of 1024 slots, a quarter full at most.
class ExactColors {
public:
	explicit ExactColors(int32 capacity) :
		fCapacity(capacity)
	{
		memset(fUsed, 0, sizeof(fUsed));
	}

	// The colour's index, adding it if new; -1 once there are too many.
	int32 IndexOf(uint32 packed)
	{
		uint32 slot = (packed * 2654435761u) >> 22;
		for (;;) {
			if (!fUsed[slot]) {
				if (int32(fColors.size()) >= fCapacity)
					return -1;
				fUsed[slot] = true;
				fKeys[slot] = packed;
				fIndices[slot] = uint8(fColors.size());
				fColors.push_back(packed);
				return fIndices[slot];
			}
			if (fKeys[slot] == packed)
				return fIndices[slot];
			slot = (slot + 1) & (kSlots - 1);
		}
	}

	const std::vector<uint32>& Colors() const { return fColors; }

private:
	static constexpr uint32 kSlots = 1024;
	int32 fCapacity;
	bool fUsed[kSlots];
	uint32 fKeys[kSlots];
	uint8 fIndices[kSlots];
	std::vector<uint32> fColors;
};

bool HasTransparent(const uint8* transparent, size_t count)
{
	if (transparent == nullptr)
		return false;
	for (size_t i = 0; i < count; i++) {
		if (transparent[i] != 0)
			return true;
	}
	return false;
}

// The entries the table may have: the options' most, 2 ... 256.
int32 EntriesOf(const BestOptions& options)
{
	return options.maxColors < 2 ? 2 : options.maxColors > 256 ? 256 : options.maxColors;
}

// Fills the table from the colours in use and places the transparent entry.
void FinishTable(const std::vector<GifColorType>& entries, int transparentIndex,
	QuantizedImage* result)
{
	result->usedColors = int32(entries.size());
	result->transparentIndex = transparentIndex;
	result->colors.assign(size_t(ColorTableSize(result->usedColors)), GifColorType{0, 0, 0});
	std::copy(entries.begin(), entries.end(), result->colors.begin());
}

// True when every opaque colour fitted the table: result is then complete.
bool QuantizeExactly(const uint8* pixels, size_t stride, uint32 width, uint32 height,
	const uint8* transparent, bool needTransparentEntry, int32 tableEntries, QuantizedImage* result)
{
	const int32 capacity = needTransparentEntry ? tableEntries - 1 : tableEntries;
	auto colors = std::make_unique<ExactColors>(capacity);
	for (uint32 y = 0; y < height; y++) {
		const uint8* pixel = pixels + y * stride;
		uint8* index = result->indices.data() + size_t(y) * width;
		const uint8* mask = transparent ? transparent + size_t(y) * width : nullptr;
		for (uint32 x = 0; x < width; x++, pixel += 4) {
			if (mask != nullptr && mask[x] != 0)
				continue;
			int32 found = colors->IndexOf(PackedColor(pixel));
			if (found < 0)
				return false;
			index[x] = uint8(found);
		}
	}
	std::vector<GifColorType> entries;
	for (uint32 packed : colors->Colors())
		entries.push_back(EntryOf(packed));
	int transparentIndex = -1;
	if (needTransparentEntry) {
		transparentIndex = int(entries.size());
		entries.push_back(GifColorType{0, 0, 0});
		for (size_t i = 0; i < result->indices.size(); i++) {
			if (transparent != nullptr && transparent[i] != 0)
				result->indices[i] = uint8(transparentIndex);
		}
	}
	FinishTable(entries, transparentIndex, result);
	result->exact = true;
	return true;
}

status_t QuantizeWithLibrary(const uint8* pixels, size_t stride, uint32 width, uint32 height,
	const uint8* transparent, bool anyTransparent, const BestOptions& options,
	QuantizedImage* result)
{
	const ImageQuantLibrary* liq = ImageQuant();
	if (liq == nullptr)
		return B_ENTRY_NOT_FOUND;
	const size_t count = size_t(width) * height;
	// libimagequant takes red, green, blue, alpha. Transparent pixels are
	// all alike (alpha 0), so they gather in one entry of their own and move
	// no other colour; every other pixel is opaque, as a GIF shows it.
	std::unique_ptr<uint8[]> rgba(new (std::nothrow) uint8[count * 4]);
	if (!rgba)
		return B_NO_MEMORY;
	for (uint32 y = 0; y < height; y++) {
		const uint8* pixel = pixels + y * stride;
		uint8* out = rgba.get() + size_t(y) * width * 4;
		const uint8* mask = transparent ? transparent + size_t(y) * width : nullptr;
		for (uint32 x = 0; x < width; x++, pixel += 4, out += 4) {
			if (mask != nullptr && mask[x] != 0) {
				memset(out, 0, 4);
			} else {
				out[0] = pixel[2];
				out[1] = pixel[1];
				out[2] = pixel[0];
				out[3] = 255;
			}
		}
	}

	std::unique_ptr<liq_attr, AttrDeleter> attr(liq->attrCreate());
	if (!attr)
		return B_NO_MEMORY;
	// With transparent pixels their entry is one of the 256; with only a
	// transparent entry wanted, it is added after 255 colours.
	int maxColors = int(EntriesOf(options)) - (!anyTransparent && options.transparentEntry ? 1 : 0);
	if (maxColors < 2)
		maxColors = 2;
	int32 speed = options.speed;
	if (speed < kMinBestSpeed || speed > kMaxBestSpeed)
		speed = kDefaultBestSpeed;
	if (liq->setMaxColors(attr.get(), maxColors) != LIQ_OK
		|| liq->setSpeed(attr.get(), int(speed)) != LIQ_OK)
		return B_ERROR;
	std::unique_ptr<liq_image, ImageDeleter> image(
		liq->imageCreateRgba(attr.get(), rgba.get(), int(width), int(height), 0));
	if (!image)
		return B_NO_MEMORY;
	// Every parallel part of libimagequant runs in the two calls below.
	ImageQuantThreads threads(*liq, options.threads);
	liq_result* quantized = nullptr;
	liq_error error = liq->imageQuantize(image.get(), attr.get(), &quantized);
	if (error != LIQ_OK)
		return error == LIQ_OUT_OF_MEMORY ? B_NO_MEMORY : B_ERROR;
	std::unique_ptr<liq_result, ResultDeleter> owned(quantized);
	liq->setDitheringLevel(quantized, options.dither ? 1.0f : 0.0f);
	if (liq->writeRemappedImage(quantized, image.get(), result->indices.data(), count) != LIQ_OK)
		return B_ERROR;

	const liq_palette* palette = liq->getPalette(quantized);
	std::vector<GifColorType> entries;
	int transparentIndex = -1;
	for (unsigned i = 0; i < palette->count && i < 256; i++) {
		const liq_color& color = palette->entries[i];
		if (color.a < 128 && transparentIndex < 0)
			transparentIndex = int(i);
		entries.push_back(GifColorType{color.r, color.g, color.b});
	}
	if (entries.empty())
		entries.push_back(GifColorType{0, 0, 0});
	if (transparentIndex < 0 && (anyTransparent || options.transparentEntry)) {
		if (entries.size() >= 256)
			return B_ERROR;
		transparentIndex = int(entries.size());
		entries.push_back(GifColorType{0, 0, 0});
	}
	// Transparent pixels take the transparent entry; an opaque pixel that
	// came out on it (it cannot, its alpha is far from the entry's) would
	// vanish, so it takes entry 0 or 1 instead.
	uint8 opaqueFallback = transparentIndex == 0 ? 1 : 0;
	for (size_t i = 0; i < count; i++) {
		bool clear = transparent != nullptr && transparent[i] != 0;
		if (clear)
			result->indices[i] = uint8(transparentIndex);
		else if (transparentIndex >= 0 && result->indices[i] == transparentIndex)
			result->indices[i] = opaqueFallback;
	}
	FinishTable(entries, transparentIndex, result);
	return B_OK;
}

}  // namespace

int32 ColorTableSize(int32 count)
{
	int32 size = 2;
	while (size < count && size < 256)
		size *= 2;
	return size;
}

status_t QuantizeBest(const uint8* pixels, size_t stride, uint32 width, uint32 height,
	const uint8* transparent, const BestOptions& options, QuantizedImage* result)
{
	size_t count;
	if (!CheckedMul(size_t(width), size_t(height), &count) || count == 0)
		return B_BAD_VALUE;
	result->exact = false;
	try {
		result->indices.assign(count, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	bool anyTransparent = HasTransparent(transparent, count);
	bool needTransparentEntry = anyTransparent || options.transparentEntry;
	try {
		if (QuantizeExactly(pixels, stride, width, height, transparent, needTransparentEntry,
				EntriesOf(options), result))
			return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (options.exactOnly)
		return B_OK;
	try {
		return QuantizeWithLibrary(pixels, stride, width, height, transparent, anyTransparent,
			options, result);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}
