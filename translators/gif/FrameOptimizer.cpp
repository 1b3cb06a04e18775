#include "FrameOptimizer.h"

#include <algorithm>
#include <new>

#include "BestImageWriter.h"
#include "BestQuantizer.h"
#include "GifLzwSize.h"

namespace {

// Colours a table holds.
constexpr size_t kTableColors = 256;

// The delay the GIF reader gives an image without a graphic control block.
constexpr uint16 kDelayWithoutControl = 100;

// The most bytes of pictures Gather keeps for WriteAll, which reads the
// stream again when they are more.
constexpr size_t kHeldBytes = size_t(128) << 20;

// Below this many pixels the code table never fills, and the clear policy
// makes no difference.
constexpr size_t kFewestToFill = 4000;

int CodeSizeOf(size_t entries)
{
	return LzwMinCodeSize(int(entries));
}

size_t TableEntries(int codeSize)
{
	return size_t(1) << codeSize;
}

int CountingWrite(void* total, const uint8*, int length)
{
	*static_cast<size_t*>(total) += size_t(length);
	return length;
}

// Whether inner lies in outer (an empty inner does).
bool Contains(const Area& outer, const Area& inner)
{
	return inner.Empty()
		|| (inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0
			&& inner.y1 <= outer.y1);
}

// Whether, within area, next is transparent where what the screen shows is
// not.
bool ShowsUnderWithin(const Screen& screen, const Picture& shown, const Picture& next,
	const Area& area)
{
	for (uint32 y = area.y0; y < area.y1; y++) {
		const size_t at = size_t(y) * screen.width;
		for (uint32 x = area.x0; x < area.x1; x++) {
			if (next[at + x] == 0 && shown[at + x] != 0)
				return true;
		}
	}
	return false;
}

// Where picture differs from base, looking within area only.
Area ChangedAreaWithin(const Screen& screen, const Picture& picture, const Picture& base,
	const Area& area)
{
	Area changed;
	for (uint32 y = area.y0; y < area.y1; y++) {
		const uint32* row = picture.data() + size_t(y) * screen.width;
		const uint32* below = base.data() + size_t(y) * screen.width;
		for (uint32 x = area.x0; x < area.x1; x++) {
			if (row[x] != below[x])
				changed.Add(x, y);
		}
	}
	return changed;
}

// The colours gathered, weighted by the pixels that show them, fitted by
// libimagequant to a table of maxColors: the table's colours, and the entry
// each gathered colour takes.
status_t ReduceColours(const std::vector<uint32>& colours, const std::vector<uint64>& counts,
	int32 maxColors, std::vector<uint32>* table, std::vector<uint32>* entryOf)
{
	// An image of about this many pixels, each colour at least once.
	constexpr uint64 kPixels = uint64(1) << 16;
	uint64 total = 0;
	for (size_t i = 0; i < colours.size(); i++)
		total += counts[i];
	std::vector<size_t> at(colours.size());
	std::vector<uint8> pixels;
	for (size_t i = 0; i < colours.size(); i++) {
		const uint64 repeats = std::max<uint64>(1, total > 0 ? counts[i] * kPixels / total : 1);
		at[i] = pixels.size() / 4;
		const uint32 colour = colours[i];
		const uint8 pixel[4] = {uint8(colour), uint8(colour >> 8), uint8(colour >> 16), 255};
		for (uint64 r = 0; r < repeats; r++)
			pixels.insert(pixels.end(), pixel, pixel + 4);
	}
	const uint32 width = uint32(pixels.size() / 4);
	BestOptions options;
	options.maxColors = maxColors;
	QuantizedImage result;
	if (status_t status
		= QuantizeBest(pixels.data(), pixels.size(), width, 1, nullptr, options, &result);
		status != B_OK)
		return status;
	table->clear();
	for (int32 k = 0; k < result.usedColors && size_t(k) < result.colors.size(); k++) {
		const GifColorType& color = result.colors[size_t(k)];
		table->push_back(kOpaque | uint32(color.Red) << 16 | uint32(color.Green) << 8 | color.Blue);
	}
	if (table->empty())
		return B_ERROR;
	entryOf->resize(colours.size());
	for (size_t i = 0; i < colours.size(); i++)
		(*entryOf)[i] = std::min<uint32>(result.indices[at[i]], uint32(table->size() - 1));
	return B_OK;
}

}  // namespace

FrameOptimizer::FrameOptimizer(BPositionIO* source, const GifSettings& settings,
	const ColorMapper* mapper, bool composed, int32 level) :
	fSource(source),
	fMapper(mapper),
	fLevel(level),
	fMaker(settings, mapper, composed)
{
}

int FrameOptimizer::_Cached(uint32 value) const
{
	const CacheSlot& slot = fCache[(value * 2654435761u) >> (32 - kCacheBits)];
	return slot.value == value ? slot.index : -1;
}

void FrameOptimizer::_Cache(uint32 value, int index) const
{
	fCache[(value * 2654435761u) >> (32 - kCacheBits)] = CacheSlot{value, index};
}

uint32 FrameOptimizer::_ColourOf(uint32 value) const
{
	if (value == 0 || fMapper == nullptr)
		return value;
	const GifColorType& color = fMapper->fColorMap.Colors[value & 0xFF];
	return kOpaque | uint32(color.Red) << 16 | uint32(color.Green) << 8 | color.Blue;
}

status_t FrameOptimizer::_Read(KmedFrameReader& reader, const Picture& before, Picture* picture,
	uint32* time)
{
	KmedFrameInfo info;
	if (status_t status = reader.ReadFrame(&info, &fPixels); status != B_OK)
		return status;
	*time = info.time;
	return fMaker.Make(fScreen, before, info, fPixels, picture);
}

status_t FrameOptimizer::Gather()
{
	try {
		fSizer.reset(new LzwSizer);
		fCache.assign(kCacheSlots, CacheSlot{});
		fChooser.reset(new LeftPixelChooser);
		fEncoder.reset(new GifLzwEncoder);
		KmedFrameReader reader(fSource);
		if (status_t status = reader.ReadHeader(); status != B_OK)
			return status;
		fScreen = Screen{reader.ScreenWidth(), reader.ScreenHeight()};
		fFrameCount = reader.FrameCount();
		const size_t pixels = size_t(fScreen.width) * fScreen.height;
		Picture before(pixels, 0);
		Picture picture(pixels, 0);
		bool anyTransparent = false;
		std::vector<uint32> colours;
		fIndexOf.clear();
		// The most colours one picture shows, counted with stamps by index.
		std::vector<uint32> seenIn(kTableColors, 0);
		std::vector<uint32> framesShowing(kTableColors, 0);
		size_t mostInOne = 0;
		// With fewer colours than a table holds: the pixels of each colour.
		const bool counting = fMaxColors < int32(kTableColors);
		std::vector<uint64> counts(counting ? kTableColors : 0, 0);
		for (uint32 i = 0; i < fFrameCount; i++) {
			uint32 time = 0;
			if (status_t status = _Read(reader, before, &picture, &time); status != B_OK)
				return status;
			// The picture kept as 0 for transparent, else 1 + the index found
			// first, while the budget allows; a lack of memory for it only
			// means reading again.
			HeldPicture* held = nullptr;
			if (fHoldAll && (i + 1) * pixels * sizeof(uint16) <= kHeldBytes) {
				try {
					fHeld.emplace_back();
					fHeld.back().time = time;
					fHeld.back().values.resize(pixels);
					held = &fHeld.back();
				} catch (const std::bad_alloc&) {
					held = nullptr;
				}
			}
			if (held == nullptr && fHoldAll) {
				fHoldAll = false;
				fHeld = std::vector<HeldPicture>();
			}
			size_t inThis = 0;
			uint32 last = 0;
			uint16 lastHeld = 0;
			for (size_t p = 0; p < pixels; p++) {
				const uint32 value = picture[p];
				if (value == 0) {
					anyTransparent = true;
					if (held != nullptr)
						held->values[p] = 0;
					continue;
				}
				if (value != last) {
					last = value;
					int index = _Cached(value);
					if (index < 0) {
						uint32 colour = _ColourOf(value);
						auto found = fIndexOf.find(colour);
						if (found == fIndexOf.end()) {
							if (colours.size() == kTableColors)
								return B_OK;  // fFits stays false
							found = fIndexOf.emplace(colour, uint8(colours.size())).first;
							colours.push_back(colour);
						}
						index = found->second;
						_Cache(value, index);
					}
					if (seenIn[size_t(index)] != i + 1) {
						seenIn[size_t(index)] = i + 1;
						framesShowing[size_t(index)]++;
						inThis++;
					}
					lastHeld = uint16(index + 1);
				}
				if (held != nullptr)
					held->values[p] = lastHeld;
				if (counting)
					counts[lastHeld - 1]++;
			}
			mostInOne = std::max(mostInOne, inThis);
			std::swap(before, picture);
		}
		// The table's colours, and the entry of it each colour gathered
		// takes: themselves, or the size search's fewer colours.
		std::vector<uint32> table = colours;
		std::vector<uint32> entryOf(colours.size());
		for (size_t i = 0; i < entryOf.size(); i++)
			entryOf[i] = uint32(i);
		if (counting && colours.size() > size_t(fMaxColors)) {
			if (status_t status = ReduceColours(colours, counts, fMaxColors, &table, &entryOf);
				status != B_OK)
				return status;
			std::vector<uint32> shown(kTableColors, 0);
			for (size_t i = 0; i < colours.size(); i++)
				shown[entryOf[i]] = std::max(shown[entryOf[i]], framesShowing[i]);
			framesShowing = std::move(shown);
			mostInOne = std::min(mostInOne, table.size());
		}
		// A transparent index is wanted for transparent pixels and for the
		// pixels frames leave. The table's padding gives one; so does, frame
		// by frame, an entry the frame does not show; else the table gets
		// one of its own.
		const bool wanted = anyTransparent || fFrameCount > 1;
		size_t entries = 2;
		while (entries < table.size())
			entries *= 2;
		fTransparent = -1;
		fMayLeave = fFrameCount > 1;
		// Without transparent pixels no entry of its own is needed: a frame
		// whose area draws every entry draws all its pixels.
		if (wanted && anyTransparent && table.size() == entries && mostInOne >= entries) {
			if (entries == kTableColors) {
				return B_OK;  // fFits stays false
			} else {
				fTransparent = int(table.size());
				entries *= 2;
			}
		}
		fCodeSize = CodeSizeOf(entries);
		// The colours most frames show first: a frame that draws only low
		// indices is coded with a smaller code size than the table's. A
		// transparent entry of the table's own comes before them all.
		std::vector<uint32> order(table.size());
		for (size_t i = 0; i < order.size(); i++)
			order[i] = uint32(i);
		std::stable_sort(order.begin(), order.end(),
			[&](uint32 a, uint32 b) { return framesShowing[a] > framesShowing[b]; });
		const size_t first = fTransparent >= 0 ? 1 : 0;
		if (fTransparent >= 0)
			fTransparent = 0;
		fColors.assign(entries, GifColorType{0, 0, 0});
		std::vector<uint8> finalOf(table.size());
		for (size_t rank = 0; rank < order.size(); rank++) {
			const uint32 colour = table[order[rank]];
			fColors[first + rank]
				= GifColorType{uint8(colour >> 16), uint8(colour >> 8), uint8(colour)};
			finalOf[order[rank]] = uint8(first + rank);
		}
		for (size_t i = 0; i < colours.size(); i++) {
			fIndexOf[colours[i]] = finalOf[entryOf[i]];
			fFinalIndex[i] = finalOf[entryOf[i]];
		}
		// The cache held the first reading's indices.
		std::fill(fCache.begin(), fCache.end(), CacheSlot{});
		fFits = true;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

ColorMapObject FrameOptimizer::GlobalTable()
{
	return ColorTableOf(fColors);
}

void FrameOptimizer::_ToIndices(Picture* picture) const
{
	uint32 last = 0;
	uint32 lastIndex = 0;
	for (uint32& value : *picture) {
		if (value == 0)
			continue;
		if (value != last) {
			last = value;
			int index = _Cached(value);
			if (index < 0) {
				// Every colour was gathered from the same frames.
				auto found = fIndexOf.find(_ColourOf(value));
				index = found != fIndexOf.end() ? found->second : 0;
				_Cache(value, index);
			}
			lastIndex = kOpaque | uint32(index);
		}
		value = lastIndex;
	}
}

size_t FrameOptimizer::_Bits(const std::vector<uint8>& indices, int codeSize) const
{
	return fSizer->CodeBits(indices.data(), indices.size(), codeSize);
}

std::vector<uint8> FrameOptimizer::_Smallest(const std::vector<uint8>& own,
	const std::vector<uint8>& mayLeave, bool anyLeave, int codeSize, uint8 transparent,
	size_t* bits)
{
	std::vector<uint8> best = own;
	*bits = _Bits(best, codeSize);
	if (!anyLeave)
		return best;
	std::vector<uint8> left = own;
	for (size_t i = 0; i < left.size(); i++) {
		if (mayLeave[i])
			left[i] = transparent;
	}
	if (size_t leftBits = _Bits(left, codeSize); leftBits < *bits) {
		*bits = leftBits;
		best = left;
	}
	if (fLevel >= kOptimizeLeave) {
		std::vector<uint8> chosen = own;
		fChooser->Choose(chosen.data(), mayLeave.data(), chosen.size(), codeSize, transparent);
		if (size_t chosenBits = _Bits(chosen, codeSize); chosenBits < *bits) {
			*bits = chosenBits;
			best = std::move(chosen);
		}
	}
	return best;
}

FrameOptimizer::Coding FrameOptimizer::_Code(const Picture& picture, const Picture& base,
	const Area& area, bool mayLeave, bool estimate)
{
	Coding coding;
	CodedImage& image = coding.image;
	image.area = area;
	const uint32 width = area.Width();
	const uint32 height = area.Height();
	const size_t count = size_t(width) * height;
	std::vector<uint8> own(count);
	std::vector<uint8> leave(count, 0);
	std::vector<uint8> clear(count, 0);  // transparent in the picture
	bool anyTransparent = false;
	bool anyLeave = false;
	// The colours drawn for certain, for a local table and the choice of
	// the transparent index.
	std::vector<int> localOf(kTableColors, -1);
	std::vector<GifColorType> local;
	for (uint32 y = 0; y < height; y++) {
		const uint32* row = picture.data() + size_t(area.y0 + y) * fScreen.width + area.x0;
		const uint32* below = base.data() + size_t(area.y0 + y) * fScreen.width + area.x0;
		for (uint32 x = 0; x < width; x++) {
			const size_t i = size_t(y) * width + x;
			if (row[x] == 0) {
				clear[i] = 1;
				anyTransparent = true;
				continue;
			}
			own[i] = uint8(row[x]);
			if (mayLeave && fMayLeave && fNear.Near(row[x], below[x])) {
				leave[i] = 1;
				anyLeave = true;
			} else if (localOf[own[i]] < 0) {
				localOf[own[i]] = int(local.size());
				local.push_back(fColors[own[i]]);
			}
		}
	}
	// The transparent index: the table's own entry, else one that no pixel
	// drawn for certain takes (Gather saw that every frame leaves one); a
	// left pixel of that index is left either way.
	int transparentIndex = fTransparent;
	if (transparentIndex < 0 && (anyTransparent || anyLeave)) {
		// The lowest, to keep the code size small.
		for (int index = 0; index < int(fColors.size()); index++) {
			if (localOf[size_t(index)] < 0) {
				transparentIndex = index;
				break;
			}
		}
		if (transparentIndex < 0) {
			// Every entry drawn (so no pixel is transparent, as Gather
			// made sure): the pixels that could be left are drawn.
			for (size_t i = 0; i < count; i++) {
				if (leave[i] != 0 && localOf[own[i]] < 0) {
					localOf[own[i]] = int(local.size());
					local.push_back(fColors[own[i]]);
				}
			}
			std::fill(leave.begin(), leave.end(), 0);
			anyLeave = false;
		}
	}
	const uint8 transparent = uint8(transparentIndex >= 0 ? transparentIndex : 0);
	for (size_t i = 0; i < count; i++) {
		if (clear[i] != 0)
			own[i] = transparent;
	}
	// The code size of the largest index the image may use.
	int largest = transparentIndex;
	for (size_t i = 0; i < count; i++)
		largest = std::max(largest, int(own[i]));
	const int codeSize = CodeSizeOf(size_t(largest) + 1);
	if (codeSize < fCodeSize)
		image.codeBits = codeSize;
	size_t bits = 0;
	if (estimate) {
		// What the image would about cost: its pixels left where the
		// chooser leaves them, in the global table.
		if (anyLeave && fLevel >= kOptimizeLeave)
			fChooser->Choose(own.data(), leave.data(), count, codeSize, transparent);
		coding.bytes = _Bits(own, codeSize) / 8;
		return coding;
	}
	image.indices = _Smallest(own, leave, anyLeave, codeSize, transparent, &bits);
	image.transparentIndex = transparentIndex;
	coding.bytes = bits / 8;

	// A local table of the colours drawn, where its smaller code size pays
	// for its bytes.
	const bool localTransparent = anyTransparent || anyLeave;
	const int localSize = CodeSizeOf(local.size() + (localTransparent ? 1 : 0));
	if (localSize < codeSize) {
		const uint8 localTransparentIndex = uint8(local.size());
		std::vector<uint8> localOwn(count);
		std::vector<uint8> localLeave(leave);
		for (size_t i = 0; i < count; i++) {
			const int mapped = localOf[own[i]];
			if (leave[i] != 0) {
				// A left pixel of a colour the table lacks can only be left.
				localOwn[i] = mapped >= 0 ? uint8(mapped) : localTransparentIndex;
				if (mapped < 0)
					localLeave[i] = 0;
			} else if (clear[i] != 0) {
				localOwn[i] = localTransparentIndex;
			} else {
				localOwn[i] = uint8(mapped);
			}
		}
		size_t localBits = 0;
		std::vector<uint8> indices = _Smallest(localOwn, localLeave, anyLeave, localSize,
			localTransparentIndex, &localBits);
		const size_t localBytes = localBits / 8 + 3 * TableEntries(localSize);
		if (localBytes < coding.bytes) {
			coding.bytes = localBytes;
			image.indices = std::move(indices);
			image.codeBits = 0;
			image.transparentIndex = localTransparent ? localTransparentIndex : -1;
			local.resize(TableEntries(localSize), GifColorType{0, 0, 0});
			image.localColors = std::move(local);
		}
	}
	image.usesTransparent = false;
	if (image.transparentIndex >= 0) {
		image.usesTransparent
			= std::find(image.indices.begin(), image.indices.end(), uint8(image.transparentIndex))
			!= image.indices.end();
	}
	return coding;
}

void FrameOptimizer::_NameUnusedTransparent(CodedImage* image) const
{
	const size_t entries = image->localColors.empty()
		? (image->codeBits > 0 ? TableEntries(image->codeBits) : fColors.size())
		: image->localColors.size();
	std::vector<uint8> used(kTableColors, 0);
	for (uint8 index : image->indices)
		used[index] = 1;
	for (size_t index = 0; index < std::min(entries, kTableColors); index++) {
		if (!used[index]) {
			image->transparentIndex = int(index);
			image->usesTransparent = true;
			return;
		}
	}
}

void FrameOptimizer::_ChooseClearPolicy(CodedImage* image)
{
	// The lossy coder clears its table when full, whatever the policy.
	if (fLevel < kOptimizeResets || image->indices.size() < kFewestToFill || fNear.Lossy())
		return;
	const int codeSize = !image->localColors.empty() ? CodeSizeOf(image->localColors.size())
		: image->codeBits > 0                        ? image->codeBits
													 : fCodeSize;
	size_t sizes[2] = {0, 0};
	const GifLzwEncoder::ClearPolicy policies[2]
		= {GifLzwEncoder::ClearPolicy::kWhenFull, GifLzwEncoder::ClearPolicy::kWhenItPays};
	std::vector<uint8> pixels;
	for (int k = 0; k < 2; k++) {
		pixels = image->indices;  // the coder masks them in place
		fEncoder->Start(codeSize, pixels.size(), CountingWrite, &sizes[k], policies[k]);
		fEncoder->PutPixels(pixels.data(), pixels.size());
	}
	if (sizes[1] < sizes[0])
		image->clearPolicy = policies[1];
}

void FrameOptimizer::_ShowWritten(const CodedImage& image, const Picture& base,
	Picture* picture) const
{
	const Area& area = image.area;
	const uint32 width = area.Width();
	const bool transparent = image.usesTransparent && image.transparentIndex >= 0;
	// A local table's entries are colours of the global one: an entry of
	// the same colour.
	uint32 globalOf[kTableColors] = {};
	if (!image.localColors.empty()) {
		auto key = [](const GifColorType& color) {
			return uint32(color.Red) << 16 | uint32(color.Green) << 8 | color.Blue;
		};
		std::unordered_map<uint32, uint32> entry;
		for (size_t index = fColors.size(); index-- > 0;)
			entry[key(fColors[index])] = uint32(index);
		for (size_t index = 0; index < image.localColors.size() && index < kTableColors; index++) {
			auto found = entry.find(key(image.localColors[index]));
			globalOf[index] = kOpaque | (found != entry.end() ? found->second : 0);
		}
	}
	for (uint32 y = 0; y < fScreen.height; y++) {
		const size_t at = size_t(y) * fScreen.width;
		uint32* row = picture->data() + at;
		const uint32* below = base.data() + at;
		if (y < area.y0 || y >= area.y1) {
			std::copy_n(below, fScreen.width, row);
			continue;
		}
		std::copy(below, below + area.x0, row);
		std::copy(below + area.x1, below + fScreen.width, row + area.x1);
		const uint8* indices = image.indices.data() + size_t(y - area.y0) * width;
		for (uint32 x = 0; x < width; x++) {
			const uint8 index = indices[x];
			if (transparent && index == image.transparentIndex)
				row[area.x0 + x] = below[area.x0 + x];
			else
				row[area.x0 + x] = image.localColors.empty() ? kOpaque | index : globalOf[index];
		}
	}
}

status_t FrameOptimizer::WriteAll(const std::function<status_t(CodedImage&)>& write)
{
	try {
		KmedFrameReader reader(fSource);
		if (status_t status = reader.ReadHeader(); status != B_OK)
			return status;
		fNear = LossyPixels(fColors.data(), fLossy);
		const bool lossy = fNear.Lossy();
		const size_t pixels = size_t(fScreen.width) * fScreen.height;
		// Pictures in the stream's values (each made over the one before),
		// and the same in global indices.
		Picture made(pixels, 0);
		Picture madeNext(pixels, 0);
		Picture base(pixels, 0);
		Picture scratch(pixels, 0);
		uint32 time = 0;
		uint32 nextTime = 0;
		// The frames Gather kept, else read again.
		uint32 fetched = 0;
		auto fetch
			= [&](const Picture& before, Picture* into, Picture* indexed, uint32* at) -> status_t {
			if (fHoldAll) {
				HeldPicture& held = fHeld[fetched++];
				indexed->resize(pixels);
				for (size_t p = 0; p < pixels; p++) {
					const uint16 value = held.values[p];
					(*indexed)[p] = value == 0 ? 0 : kOpaque | fFinalIndex[value - 1];
				}
				*at = held.time;
				held.values = std::vector<uint16>();
				return B_OK;
			}
			if (status_t status = _Read(reader, before, into, at); status != B_OK)
				return status;
			*indexed = *into;
			_ToIndices(indexed);
			return B_OK;
		};
		Picture picture;
		if (status_t status = fetch(Picture(pixels, 0), &made, &picture, &time); status != B_OK)
			return status;
		Picture next;
		auto readNext = [&]() { return fetch(made, &madeNext, &next, &nextTime); };
		if (fFrameCount > 1) {
			if (status_t status = readNext(); status != B_OK)
				return status;
		}

		// What the screen shows after a frame, in its area, by its disposal:
		// screen holds the frame's picture there before.
		auto dispose = [&](const Area& area, uint8 disposal, Picture* screen) {
			if (disposal == 1)
				return;
			for (uint32 y = area.y0; y < area.y1; y++) {
				const size_t at = size_t(y) * fScreen.width + area.x0;
				if (disposal == 2)
					std::fill_n(screen->begin() + ptrdiff_t(at), area.Width(), 0u);
				else
					std::copy_n(base.begin() + ptrdiff_t(at), area.Width(),
						screen->begin() + ptrdiff_t(at));
			}
		};
		auto restore = [&](const Area& area, Picture* screen) {
			for (uint32 y = area.y0; y < area.y1; y++) {
				const size_t at = size_t(y) * fScreen.width + area.x0;
				std::copy_n(picture.begin() + ptrdiff_t(at), area.Width(),
					screen->begin() + ptrdiff_t(at));
			}
		};
		auto nonEmpty = [](Area area) { return area.Empty() ? Area{0, 0, 1, 1} : area; };

		uint32 previousTime = 0;
		for (uint32 i = 0; i < fFrameCount; i++) {
			const bool hasNext = i + 1 < fFrameCount;
			const bool mayLeave = i > 0;
			// One pass over the screen: where the picture changes what is
			// shown, where the next one needs it cleared, and where the next
			// one differs from it.
			Area changed;
			Area cleared;
			Area nextChanged;
			for (uint32 y = 0; y < fScreen.height; y++) {
				const size_t at = size_t(y) * fScreen.width;
				const uint32* row = picture.data() + at;
				const uint32* below = base.data() + at;
				const uint32* ahead = hasNext ? next.data() + at : row;
				for (uint32 x = 0; x < fScreen.width; x++) {
					if (row[x] != below[x] && (!lossy || !fNear.Near(row[x], below[x])))
						changed.Add(x, y);
					if (ahead[x] != row[x]) {
						nextChanged.Add(x, y);
						if (ahead[x] == 0)
							cleared.Add(x, y);
					}
				}
			}
			Area area = changed;
			Coding chosenCoding;  // the coding of area, when the choice made it
			uint8 disposal = cleared.Empty() ? 1 : 2;
			if (disposal == 2)
				area.Add(cleared);
			if (hasNext && fLevel >= kOptimizeLeave) {
				// Each disposal that shows the next picture right, by what
				// this image and the next then cost.
				size_t best = SIZE_MAX;
				uint8 chosen = disposal;
				int coded = -1;
				Area grown = changed;
				grown.Add(cleared);
				Coding codings[2] = {_Code(picture, base, nonEmpty(changed), mayLeave), Coding{}};
				if (!cleared.Empty())
					codings[1] = _Code(picture, base, nonEmpty(grown), mayLeave);
				// Outside its area a candidate leaves the picture: the next
				// picture differs from it only within what differs from the
				// picture and the area, and shows through only where the
				// picture is cleared.
				scratch = picture;
				for (uint8 candidate : {uint8(1), uint8(2), uint8(3)}) {
					const bool grows = candidate == 2 && !cleared.Empty();
					const Area candidateArea = nonEmpty(grows ? grown : changed);
					if (!Contains(candidateArea, cleared))
						continue;
					dispose(candidateArea, candidate, &scratch);
					if (!ShowsUnderWithin(fScreen, scratch, next, candidateArea)) {
						Area within = nextChanged;
						within.Add(candidateArea);
						const size_t cost = codings[grows ? 1 : 0].bytes
							+ _Code(next, scratch,
								nonEmpty(ChangedAreaWithin(fScreen, next, scratch, within)), true,
								true)
								  .bytes;
						if (cost < best) {
							best = cost;
							chosen = candidate;
							area = candidateArea;
							coded = grows ? 1 : 0;
						}
					}
					restore(candidateArea, &scratch);
				}
				disposal = chosen;
				if (coded >= 0)
					chosenCoding = std::move(codings[coded]);
			}
			area = nonEmpty(area);
			Coding coding = chosenCoding.image.indices.empty()
				? _Code(picture, base, area, mayLeave)
				: std::move(chosenCoding);
			chosenCoding = Coding{};
			CodedImage& image = coding.image;
			image.disposal = disposal;
			const uint32 delay = time - previousTime;
			image.delay = uint16(std::min<uint32>(delay, 65535));
			previousTime = time;
			// Restored to background, the image names a transparent index all
			// the same (one it does not use), so that viewers that restore to
			// the background colour of a frame without one clear it instead,
			// as the others do.
			if (image.disposal == 2 && !image.usesTransparent)
				_NameUnusedTransparent(&image);
			// Without a transparent index or a disposal to undo the image, a
			// graphic control block says nothing only when its delay is what
			// a reader takes for an image without one: 100, as the kit's
			// reader reads it (a delay of 0 must be written).
			image.control = image.usesTransparent || image.delay != kDelayWithoutControl
				|| image.disposal > 1;
			_ChooseClearPolicy(&image);
			if (status_t status = write(image); status != B_OK)
				return status;
			if (!hasNext)
				break;
			if (lossy)
				_ShowWritten(image, base, &picture);
			// The candidates left the picture in scratch.
			if (!(hasNext && fLevel >= kOptimizeLeave) || lossy)
				scratch = picture;
			dispose(area, disposal, &scratch);
			std::swap(base, scratch);
			std::swap(picture, next);
			std::swap(made, madeNext);
			time = nextTime;
			if (i + 2 < fFrameCount) {
				if (status_t status = readNext(); status != B_OK)
					return status;
			}
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
