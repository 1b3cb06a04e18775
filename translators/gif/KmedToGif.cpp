#include "KmedToGif.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <gif_lib.h>

#include "AnimationDetails.h"
#include "BestImageWriter.h"
#include "BestQuantizer.h"
#include "GifErrors.h"
#include "GifExtraSettings.h"
#include "GifInterlace.h"
#include "GifLzwSize.h"
#include "GifSettings.h"
#include "GifTransparency.h"
#include "GifWriter.h"
#include "KmedFrameReader.h"
#include "MapperFactory.h"
#include "OptimizedMapper.h"
#include "RowEncoder.h"
#include "TranslationLimits.h"

namespace {

// A screen's pixels as the pictures hold them: 0 for transparent, else
// kOpaque with the colour (0xRRGGBB) or, for a global palette, the index.
constexpr uint32 kOpaque = 0x01000000;
// Without a limit from the host, the largest screen held (three pictures of
// 4 bytes a pixel are kept).
constexpr uint64 kDefaultMaxScreenPixels = uint64(1) << 26;

struct Area {
	uint32 x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;   // x0 ... x1 - 1

	bool Empty() const { return x1 <= x0 || y1 <= y0; }
	uint32 Width() const { return x1 - x0; }
	uint32 Height() const { return y1 - y0; }

	void Add(uint32 x, uint32 y)
	{
		x0 = std::min(x0, x);
		y0 = std::min(y0, y);
		x1 = std::max(x1, x + 1);
		y1 = std::max(y1, y + 1);
	}

	void Add(const Area& other)
	{
		if (other.Empty())
			return;
		x0 = std::min(x0, other.x0);
		y0 = std::min(y0, other.y0);
		x1 = std::max(x1, other.x1);
		y1 = std::max(y1, other.y1);
	}
};

using Picture = std::vector<uint32>;

struct Screen {
	uint32 width = 0;
	uint32 height = 0;
};

// How a frame's pixels become picture values.
class PictureMaker {
public:
	PictureMaker(const GifSettings& settings, const ColorMapper* globalMapper, bool composed)
		:
		fSettings(settings),
		fMapper(globalMapper),
		fComposed(composed)
	{
	}

	// The picture of a frame, from the picture before it. With a global
	// palette the frame's pixels are mapped by the row encoder first, as a
	// single image's are (dithered when the settings say so, transparency
	// and unknown modes alike). B_OK or B_NO_MEMORY.
	status_t Make(const Screen& screen, const Picture& before, const KmedFrameInfo& frame,
		const std::vector<uint8>& pixels, Picture* picture)
	{
		if (fMapper != nullptr) {
			if (status_t status = _MapFrame(frame, pixels); status != B_OK)
				return status;
		}
		if (fComposed)
			std::fill(picture->begin(), picture->end(), 0);
		else
			*picture = before;
		int64 x0 = std::clamp<int64>(frame.left, 0, screen.width);
		int64 y0 = std::clamp<int64>(frame.top, 0, screen.height);
		int64 x1 = std::clamp<int64>(frame.left + frame.width, 0, screen.width);
		int64 y1 = std::clamp<int64>(frame.top + frame.height, 0, screen.height);
		if (x0 >= x1 || y0 >= y1)
			return B_OK;
		for (int64 y = y0; y < y1; y++) {
			size_t at = size_t(y - frame.top) * frame.width + size_t(x0 - frame.left);
			const uint8* from = pixels.data() + at * 4;
			const uint8* index = fIndices.data() + at;
			uint32* to = picture->data() + size_t(y) * screen.width;
			for (int64 x = x0; x < x1; x++, from += 4, index++) {
				uint32 value = fMapper != nullptr ? _ValueOfIndex(*index) : _ValueOf(from);
				if (value != 0 || fComposed)
					to[x] = value;
			}
		}
		return B_OK;
	}

private:
	uint32 _ValueOf(const uint8* pixel) const
	{
		if (IsTransparentPixel(fSettings, pixel))
			return 0;
		return kOpaque | uint32(pixel[2]) << 16 | uint32(pixel[1]) << 8 | pixel[0];
	}

	uint32 _ValueOfIndex(uint8 index) const
	{
		return IsKnownTransparency(fSettings.transparency) && fSettings.transparency != 0
				&& index == fMapper->fTransparentIndex
			? 0 : kOpaque | index;
	}

	// The frame's indices into fIndices, row groups at a time.
	status_t _MapFrame(const KmedFrameInfo& frame, const std::vector<uint8>& pixels)
	{
		RowEncoder encoder(fSettings, *fMapper, frame.width);
		if (encoder.Allocate() != B_OK)
			return B_NO_MEMORY;
		try {
			fIndices.resize(size_t(frame.width) * frame.height);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		const size_t rowBytes = size_t(frame.width) * 4;
		for (uint32 y = 0; y < frame.height; y += kRowGroup) {
			uint32 count = std::min(kRowGroup, frame.height - y);
			encoder.EncodeRows(pixels.data() + y * rowBytes, rowBytes,
				fIndices.data() + size_t(y) * frame.width, count);
		}
		return B_OK;
	}

	const GifSettings& fSettings;
	const ColorMapper* fMapper;
	bool fComposed;
	std::vector<uint8> fIndices;   // the frame's, with a global palette
};

// One image of the file, ready to be written.
struct CodedImage {
	Area area;
	uint8 disposal = 1;
	uint16 delay = 0;
	int transparentIndex = -1;   // named in the graphic control block when used
	bool usesTransparent = false;
	std::vector<GifColorType> localColors;   // empty: the global table
	std::vector<uint8> indices;              // area.Width() x area.Height()
	bool exact = true;                       // every colour kept
};

// Codes the area of a picture: its colour table and indices. Pixels whose
// unchanged flag is set may be coded as transparent.
class ImageCoder {
public:
	ImageCoder(const GifSettings& settings, const GifExtraSettings& extra,
		const ColorMapper* globalMapper)
		:
		fSettings(settings),
		fExtra(extra),
		fMapper(globalMapper)
	{
	}

	// B_OK or B_NO_MEMORY.
	status_t Init()
	{
		fSizer.reset(new (std::nothrow) LzwSizer);
		return fSizer ? B_OK : B_NO_MEMORY;
	}

	status_t Code(const Screen& screen, const Picture& picture, const Picture& base,
		bool mayLeave, CodedImage* image) const
	{
		const Area& area = image->area;
		const uint32 width = area.Width();
		const uint32 height = area.Height();
		const size_t count = size_t(width) * height;
		std::vector<uint8> unchanged(count, 0);
		std::vector<uint8> transparent(count, 0);
		bool anyTransparent = false;
		bool anyUnchanged = false;
		for (uint32 y = 0; y < height; y++) {
			const uint32* row = picture.data() + size_t(area.y0 + y) * screen.width + area.x0;
			const uint32* below = base.data() + size_t(area.y0 + y) * screen.width + area.x0;
			for (uint32 x = 0; x < width; x++) {
				size_t i = size_t(y) * width + x;
				if (row[x] == 0) {
					transparent[i] = 1;
					anyTransparent = true;
				} else if (mayLeave && row[x] == below[x]) {
					unchanged[i] = 1;
					anyUnchanged = true;
				}
			}
		}

		if (fMapper != nullptr) {
			image->transparentIndex = fMapper->fTransparentIndex;
			image->indices.resize(count);
			for (uint32 y = 0; y < height; y++) {
				const uint32* row
					= picture.data() + size_t(area.y0 + y) * screen.width + area.x0;
				for (uint32 x = 0; x < width; x++) {
					size_t i = size_t(y) * width + x;
					image->indices[i] = transparent[i] ? uint8(image->transparentIndex)
						: uint8(row[x] & 0xFF);
				}
			}
			image->usesTransparent = anyTransparent;
			if (anyUnchanged)
				_LeaveWhereSmaller(unchanged, image);
			return B_OK;
		}

		// Two codings with tables of their own: every opaque pixel drawn, or
		// only those that change, the others left transparent, with a table
		// of the changed pixels' colours alone. The smaller file wins.
		CodedImage drawn;
		drawn.area = area;
		if (status_t status = _CodeOwnTable(screen, picture, transparent, anyTransparent,
				&drawn);
			status != B_OK)
			return status;
		drawn.usesTransparent = anyTransparent;
		if (anyUnchanged) {
			std::vector<uint8> hidden = transparent;
			size_t left = 0;
			for (size_t i = 0; i < count; i++) {
				hidden[i] |= unchanged[i];
				left += unchanged[i];
			}
			CodedImage leaving;
			leaving.area = area;
			if (status_t status = _CodeOwnTable(screen, picture, hidden, true, &leaving);
				status != B_OK)
				return status;
			leaving.usesTransparent = true;
			// Never a loss of colours for a smaller file. With at least half
			// the pixels unchanged, leaving them is smaller without counting:
			// one long run of one index against as many pixels of colour.
			if ((leaving.exact || !drawn.exact)
				&& (2 * left >= count || CodedBytes(leaving) < CodedBytes(drawn)))
				drawn = std::move(leaving);
		}
		image->localColors = std::move(drawn.localColors);
		image->indices = std::move(drawn.indices);
		image->transparentIndex = drawn.transparentIndex;
		image->usesTransparent = drawn.usesTransparent;
		return B_OK;
	}

private:
	// About the bytes an image takes: its table and its LZW codes.
	size_t CodedBytes(const CodedImage& image) const
	{
		int colors = image.localColors.empty() ? 256 : int(image.localColors.size());
		return 3 * image.localColors.size()
			+ fSizer->CodeBits(image.indices.data(), image.indices.size(),
				LzwMinCodeSize(colors)) / 8;
	}

	// A table of the colours of the area's pixels that are not masked; the
	// masked ones take the transparent entry, which is made when wanted.
	status_t _CodeOwnTable(const Screen& screen, const Picture& picture,
		const std::vector<uint8>& transparent, bool transparentEntry, CodedImage* image) const
	{
		const Area& area = image->area;
		const uint32 width = area.Width();
		const uint32 height = area.Height();
		std::vector<uint8> pixels(size_t(width) * height * 4);
		for (uint32 y = 0; y < height; y++) {
			const uint32* row = picture.data() + size_t(area.y0 + y) * screen.width + area.x0;
			uint8* out = pixels.data() + size_t(y) * width * 4;
			for (uint32 x = 0; x < width; x++, out += 4) {
				out[0] = uint8(row[x]);
				out[1] = uint8(row[x] >> 8);
				out[2] = uint8(row[x] >> 16);
				out[3] = 255;
			}
		}
		const bool best = fSettings.palette == kBestPalette;
		BestOptions options;
		options.dither = best && fSettings.dither != 0;
		options.speed = fExtra.speed;
		options.transparentEntry = transparentEntry;
		options.exactOnly = true;
		QuantizedImage quantized;
		status_t status = QuantizeBest(pixels.data(), size_t(width) * 4, width, height,
			transparent.data(), options, &quantized);
		if (status == B_OK && !quantized.exact) {
			if (best) {
				options.exactOnly = false;
				status = QuantizeBest(pixels.data(), size_t(width) * 4, width, height,
					transparent.data(), options, &quantized);
			} else {
				return _CodeOptimized(pixels, transparent, options.transparentEntry, image);
			}
		}
		if (status != B_OK)
			return status;
		image->localColors = std::move(quantized.colors);
		image->indices = std::move(quantized.indices);
		image->transparentIndex = quantized.transparentIndex;
		image->exact = quantized.exact;
		return B_OK;
	}

	// More colours than a table holds, "Optimized": the optimized mapper over
	// the area, as for a single image.
	status_t _CodeOptimized(std::vector<uint8>& pixels, const std::vector<uint8>& transparent,
		bool keepTransparentEntry, CodedImage* image) const
	{
		const uint32 width = image->area.Width();
		const uint32 height = image->area.Height();
		BMemoryIO rows(pixels.data(), pixels.size());
		OptimizedMapper mapper(&rows, int32(width), int32(height), int32(width * 4),
			keepTransparentEntry);
		if (mapper.InitCheck() != B_OK)
			return mapper.InitCheck();
		image->localColors.assign(mapper.fColorMap.Colors, mapper.fColorMap.Colors + 256);
		image->exact = false;
		image->transparentIndex = keepTransparentEntry ? mapper.fTransparentIndex : -1;
		image->indices.resize(size_t(width) * height);
		for (size_t i = 0; i < image->indices.size(); i++) {
			const uint8* pixel = pixels.data() + i * 4;
			image->indices[i] = transparent[i] ? uint8(image->transparentIndex)
				: mapper.MapColor(pixel[2], pixel[1], pixel[0]);
		}
		return B_OK;
	}

	// Codes the unchanged pixels as transparent when that makes the LZW data
	// smaller.
	void _LeaveWhereSmaller(const std::vector<uint8>& unchanged, CodedImage* image) const
	{
		std::vector<uint8> left = image->indices;
		for (size_t i = 0; i < left.size(); i++) {
			if (unchanged[i])
				left[i] = uint8(image->transparentIndex);
		}
		int colors = image->localColors.empty() ? 256 : int(image->localColors.size());
		int codeSize = LzwMinCodeSize(colors);
		if (fSizer->CodeBits(left.data(), left.size(), codeSize)
			< fSizer->CodeBits(image->indices.data(), image->indices.size(), codeSize)) {
			image->indices = std::move(left);
			image->usesTransparent = true;
		}
	}

	const GifSettings& fSettings;
	const GifExtraSettings& fExtra;
	const ColorMapper* fMapper;
	std::unique_ptr<LzwSizer> fSizer;
};

// Where picture differs from base.
Area ChangedArea(const Screen& screen, const Picture& picture, const Picture& base)
{
	Area area;
	for (uint32 y = 0; y < screen.height; y++) {
		const uint32* row = picture.data() + size_t(y) * screen.width;
		const uint32* below = base.data() + size_t(y) * screen.width;
		for (uint32 x = 0; x < screen.width; x++) {
			if (row[x] != below[x])
				area.Add(x, y);
		}
	}
	return area;
}

// Where next is transparent and picture is not: the screen must be cleared
// there after picture.
Area ClearedArea(const Screen& screen, const Picture& picture, const Picture& next)
{
	Area area;
	for (size_t i = 0; i < picture.size(); i++) {
		if (next[i] == 0 && picture[i] != 0)
			area.Add(uint32(i % screen.width), uint32(i / screen.width));
	}
	return area;
}

struct Outcome {
	status_t status = B_OK;
	bool giflibFailed = false;
};

Outcome GiflibFailed(GifWriter& writer)
{
	writer.NoteFailure();
	return Outcome{B_ERROR, true};
}

bool PutOk(GifWriter& writer, int result)
{
	return result == GIF_OK && !writer.Failed();
}

Outcome WriteLoopBlock(GifWriter& writer, int32 loop)
{
	GifFileType* gif = writer.Handle();
	const GifByteType name[] = "NETSCAPE2.0";
	const GifByteType count[3] = {1, GifByteType(loop & 0xFF), GifByteType(loop >> 8)};
	if (!PutOk(writer, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE))
		|| !PutOk(writer, EGifPutExtensionBlock(gif, 11, name))
		|| !PutOk(writer, EGifPutExtensionBlock(gif, 3, count))
		|| !PutOk(writer, EGifPutExtensionTrailer(gif)))
		return GiflibFailed(writer);
	return Outcome{};
}

Outcome WriteCodedImage(GifWriter& writer, CodedImage& image, bool interlace)
{
	GifFileType* gif = writer.Handle();
	const bool transparent = image.usesTransparent && image.transparentIndex >= 0;
	const GifByteType control[4] = {GifByteType((image.disposal << 2) | (transparent ? 1 : 0)),
		GifByteType(image.delay & 0xFF), GifByteType(image.delay >> 8),
		GifByteType(transparent ? image.transparentIndex : 0)};
	if (!PutOk(writer, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control)))
		return GiflibFailed(writer);
	ColorMapObject table{};
	if (!image.localColors.empty())
		table = ColorTableOf(image.localColors);
	const uint32 width = image.area.Width();
	const uint32 height = image.area.Height();
	if (!PutOk(writer, EGifPutImageDesc(gif, int(image.area.x0), int(image.area.y0),
			int(width), int(height), interlace,
			image.localColors.empty() ? nullptr : &table)))
		return GiflibFailed(writer);
	auto putRow = [&](uint32 y) {
		return PutOk(writer,
			EGifPutLine(gif, image.indices.data() + size_t(y) * width, int(width)));
	};
	if (!interlace) {
		for (uint32 y = 0; y < height; y++) {
			if (!putRow(y))
				return GiflibFailed(writer);
		}
		return Outcome{};
	}
	for (const GifInterlacePass& pass : kGifInterlacePass) {
		for (uint32 y = pass.start; y < height; y += pass.step) {
			if (!putRow(y))
				return GiflibFailed(writer);
		}
	}
	return Outcome{};
}

bool OverLimit(const BMessage* ioExtension, const char* key, uint64 value, uint64 fallback)
{
	int64 limit = 0;
	if (ioExtension == nullptr || ioExtension->FindInt64(key, &limit) != B_OK || limit <= 0)
		return fallback != 0 && value > fallback;
	return value > uint64(limit);
}

status_t LimitExceeded(BMessage* ioExtension, const char* key)
{
	if (ioExtension != nullptr)
		ioExtension->AddString(B_TRANSLATION_LIMIT_EXCEEDED, key);
	return B_NO_MEMORY;
}

// The frames after the first, read, planned, coded and written one by one
// with the picture of the next one at hand.
class AnimationWriter {
public:
	AnimationWriter(KmedFrameReader& reader, const GifSettings& settings,
		const GifExtraSettings& extra, const ColorMapper* mapper, bool composed)
		:
		fReader(reader),
		fSettings(settings),
		fMaker(settings, mapper, composed),
		fCoder(settings, extra, mapper)
	{
		fScreen = Screen{reader.ScreenWidth(), reader.ScreenHeight()};
	}

	// Holds the pictures and reads the first two frames.
	status_t Start()
	{
		if (fCoder.Init() != B_OK)
			return B_NO_MEMORY;
		try {
			size_t pixels = size_t(fScreen.width) * fScreen.height;
			fBase.assign(pixels, 0);
			fPicture.assign(pixels, 0);
			fNext.assign(pixels, 0);
			if (status_t status = _Read(fBase, &fPicture, &fTime); status != B_OK)
				return status;
			if (fReader.FrameCount() > 1) {
				if (status_t status = _Read(fPicture, &fNext, &fNextTime); status != B_OK)
					return status;
			}
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		return B_OK;
	}

	Outcome WriteAll(GifWriter& writer)
	{
		const uint32 count = fReader.FrameCount();
		uint32 previousTime = 0;
		for (uint32 i = 0; i < count; i++) {
			const bool hasNext = i + 1 < count;
			CodedImage image;
			image.area = ChangedArea(fScreen, fPicture, fBase);
			Area cleared = hasNext ? ClearedArea(fScreen, fPicture, fNext) : Area{};
			image.disposal = cleared.Empty() ? 1 : 2;
			image.area.Add(cleared);
			if (image.area.Empty())
				image.area = Area{0, 0, 1, 1};
			uint32 delay = fTime - previousTime;
			image.delay = uint16(std::min<uint32>(delay, 65535));
			previousTime = fTime;
			try {
				if (status_t status = fCoder.Code(fScreen, fPicture, fBase, i > 0, &image);
					status != B_OK)
					return Outcome{status, false};
			} catch (const std::bad_alloc&) {
				return Outcome{B_NO_MEMORY, false};
			}
			if (Outcome outcome = WriteCodedImage(writer, image, fSettings.interlace != 0);
				outcome.status != B_OK)
				return outcome;
			if (!hasNext)
				break;

			// What the screen shows before the next image.
			std::swap(fBase, fPicture);
			if (image.disposal == 2) {
				for (uint32 y = image.area.y0; y < image.area.y1; y++) {
					std::fill_n(fBase.begin() + ptrdiff_t(size_t(y) * fScreen.width
						+ image.area.x0), image.area.Width(), 0u);
				}
			}
			std::swap(fPicture, fNext);
			fTime = fNextTime;
			if (i + 2 < count) {
				if (status_t status = _Read(fPicture, &fNext, &fNextTime); status != B_OK)
					return Outcome{status, false};
			}
		}
		return Outcome{};
	}

private:
	status_t _Read(const Picture& before, Picture* picture, uint32* time)
	{
		KmedFrameInfo info;
		if (status_t status = fReader.ReadFrame(&info, &fPixels); status != B_OK)
			return status;
		*time = info.time;
		return fMaker.Make(fScreen, before, info, fPixels, picture);
	}

	KmedFrameReader& fReader;
	const GifSettings& fSettings;
	PictureMaker fMaker;
	ImageCoder fCoder;
	Screen fScreen;
	Picture fBase;      // what the screen shows before the current image
	Picture fPicture;   // the current frame's picture
	Picture fNext;      // the next frame's picture
	uint32 fTime = 0;
	uint32 fNextTime = 0;
	std::vector<uint8> fPixels;
};

}  // namespace

status_t KmedToGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension)
{
	if (inSource == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;
	GifSettings settings;
	LoadSettings(&settings);
	ApplyExtensionSettings(ioExtension, &settings);
	const GifExtraSettings extra = ReadExtraSettings(ioExtension);

	KmedFrameReader reader(inSource);
	if (status_t status = reader.ReadHeader(); status != B_OK)
		return status;
	if (reader.FrameCount() == 0 || settings.palette < 0 || settings.palette > kLastPalette)
		return B_BAD_VALUE;
	const uint64 screenPixels = uint64(reader.ScreenWidth()) * reader.ScreenHeight();
	if (OverLimit(ioExtension, B_TRANSLATION_MAX_PIXELS, screenPixels, kDefaultMaxScreenPixels))
		return LimitExceeded(ioExtension, B_TRANSLATION_MAX_PIXELS);
	if (OverLimit(ioExtension, B_TRANSLATION_MAX_FRAMES, reader.FrameCount(), 0))
		return LimitExceeded(ioExtension, B_TRANSLATION_MAX_FRAMES);

	// The fixed palettes give the global table; their mappers need no scan.
	std::unique_ptr<ColorMapper> mapper;
	const bool ownTables = settings.palette == 2 || settings.palette == kBestPalette;
	if (!ownTables) {
		BitmapExtent extent{reader.ScreenWidth(), reader.ScreenHeight()};
		mapper = MakeMapper(settings, nullptr, extent, 0);
		if (!mapper || mapper->InitCheck() != B_OK)
			return B_NO_MEMORY;
	}

	AnimationWriter animation(reader, settings, extra, mapper.get(),
		WantsComposedFrames(ioExtension));
	if (status_t status = animation.Start(); status != B_OK)
		return status;

	GifWriter writer;
	if (!writer.Open(outDestination))
		return ReportGifError(writer.Error());
	Outcome outcome;
	GifFileType* gif = writer.Handle();
	EGifSetGifVersion(gif, true);
	if (!PutOk(writer, EGifPutScreenDesc(gif, int(reader.ScreenWidth()),
			int(reader.ScreenHeight()), 8, 0, mapper ? &mapper->fColorMap : nullptr)))
		outcome = GiflibFailed(writer);
	if (outcome.status == B_OK && extra.loop != kNoLoopBlock)
		outcome = WriteLoopBlock(writer, extra.loop);
	if (outcome.status == B_OK)
		outcome = animation.WriteAll(writer);
	bool closed = writer.Close();
	if (outcome.giflibFailed)
		return ReportGifError(writer.Error());
	if (outcome.status != B_OK)
		return outcome.status;
	return closed ? B_OK : ReportGifError(writer.Error());
}
