#include "KmedToGif.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>

#include "AnimationDetails.h"
#include "AnimationImageCoder.h"
#include "AnimationPicture.h"
#include "BestImageWriter.h"
#include "FrameOptimizer.h"
#include "GifErrors.h"
#include "GifExtraSettings.h"
#include "GifFileClose.h"
#include "GifInterlace.h"
#include "GifSettings.h"
#include "GifSizeTarget.h"
#include "GifWriter.h"
#include "KmedFrameReader.h"
#include "LossyPixels.h"
#include "MapperFactory.h"
#include "TranslationLimits.h"

namespace {

// Without a limit from the host, the largest screen held (three pictures of
// 4 bytes a pixel are kept).
constexpr uint64 kDefaultMaxScreenPixels = uint64(1) << 26;

// Keeps two kinds of failure apart: with giflibFailed set, status is only a placeholder and the
// code to return comes from writer.Error(); otherwise status itself is returned.
struct Outcome {
	status_t status = B_OK;
	bool giflibFailed = false;
};

Outcome GiflibFailed(GifWriter& writer)
{
	writer.NoteFailure();
	return Outcome{B_ERROR, true};
}

// Both tests must pass: a call that returns GIF_OK still counts as failed once the writer has
// noted a failure.
bool PutOk(GifWriter& writer, int result)
{
	return result == GIF_OK && !writer.Failed();
}

Outcome WriteLoopBlock(GifWriter& writer, int32 loop)
{
	GifFileType* gif = writer.Handle();
	const GifByteType name[] = "NETSCAPE2.0";
	// The sub-block is 1 followed by the loop count, low byte first: 300 is stored as 44, 1. The
	// 11 passed below is the length of the name without its terminating null.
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
	if (image.control && !PutOk(writer, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control)))
		return GiflibFailed(writer);
	ColorMapObject table{};
	if (!image.localColors.empty())
		table = ColorTableOf(image.localColors);
	const uint32 width = image.area.Width();
	const uint32 height = image.area.Height();
	// giflib writes the code size of the table the image uses: for a
	// smaller one, the screen's table says so while the descriptor and the
	// start of the data are written.
	ColorMapObject* screen = gif->SColorMap;
	const int screenBits = screen != nullptr ? screen->BitsPerPixel : 0;
	if (image.codeBits > 0 && image.localColors.empty() && screen != nullptr)
		screen->BitsPerPixel = image.codeBits;
	// giflib replaces the previous image's own table by a copy of the next
	// one's, but forgets it (without freeing) where the next image has none:
	// it is freed here first.
	if (image.localColors.empty() && gif->Image.ColorMap != nullptr) {
		GifFreeMapObject(gif->Image.ColorMap);
		gif->Image.ColorMap = nullptr;
	}
	const bool described = PutOk(writer,
		EGifPutImageDesc(gif, int(image.area.x0), int(image.area.y0), int(width), int(height),
			interlace, image.localColors.empty() ? nullptr : &table));
	if (described)
		writer.StartImageData(transparent ? image.transparentIndex : -1, image.clearPolicy);
	if (screen != nullptr)
		screen->BitsPerPixel = screenBits;
	if (!described)
		return GiflibFailed(writer);
	auto putRow
		= [&](uint32 y) { return writer.PutLine(image.indices.data() + size_t(y) * width, width); };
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

// The host's limit of key in ioExtension, 0 when it set none.
int64 HostLimit(const BMessage* ioExtension, const char* key)
{
	int64 limit = 0;
	if (ioExtension == nullptr || ioExtension->FindInt64(key, &limit) != B_OK || limit <= 0)
		return 0;
	return limit;
}

bool OverLimit(const BMessage* ioExtension, const char* key, uint64 value, uint64 fallback)
{
	int64 limit = HostLimit(ioExtension, key);
	if (limit == 0)
		return fallback != 0 && value > fallback;
	return value > uint64(limit);
}

// B_LIMIT_REACHED when the host set the limit met; this add-on's own bound
// (the fallback of OverLimit) is a lack of memory, B_NO_MEMORY, to a host
// that never asked for limits.
status_t LimitExceeded(BMessage* ioExtension, const char* key)
{
	if (ioExtension != nullptr)
		ioExtension->AddString(B_TRANSLATION_LIMIT_EXCEEDED, key);
	return HostLimit(ioExtension, key) != 0 ? B_LIMIT_REACHED : B_NO_MEMORY;
}

// The frames after the first, read, planned, coded and written one by one
// with the picture of the next one at hand.
class AnimationWriter {
public:
	AnimationWriter(KmedFrameReader& reader, const GifSettings& settings,
		const GifExtraSettings& extra, const ColorMapper* mapper, bool composed) :
		fReader(reader),
		fSettings(settings),
		fMaker(settings, mapper, composed),
		fCoder(settings, extra, mapper),
		fMapper(mapper),
		fNear(mapper, extra.lossy)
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
			// Zero pixels stand for the transparent screen that the first frame is made over.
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
			image.area = fNear.Lossy() ? fNear.ChangedArea(fScreen, fPicture, fBase)
									   : ChangedArea(fScreen, fPicture, fBase);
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
			if (fNear.Lossy())
				_ShowWritten(image);

			// What the screen shows before the next image.
			std::swap(fBase, fPicture);
			if (image.disposal == 2) {
				for (uint32 y = image.area.y0; y < image.area.y1; y++) {
					std::fill_n(fBase.begin()
							+ ptrdiff_t(size_t(y) * fScreen.width + image.area.x0),
						image.area.Width(), 0u);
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
	// The lossy coder changed pixels of the image (written back into its
	// indices), and pixels near the screen's colour were left as they were,
	// outside the image's rectangle or coded transparent in it: the picture
	// becomes what a viewer shows, as the next image is drawn on it and held
	// against it (else each frame could stray from the one before by the
	// level's error, and the screen from the frames by their sum).
	void _ShowWritten(const CodedImage& image)
	{
		const Area& area = image.area;
		const uint32 width = area.Width();
		for (uint32 y = 0; y < fScreen.height; y++) {
			const size_t start = size_t(y) * fScreen.width;
			auto keep = [&](uint32 from, uint32 to) {
				std::copy(fBase.begin() + ptrdiff_t(start + from),
					fBase.begin() + ptrdiff_t(start + to),
					fPicture.begin() + ptrdiff_t(start + from));
			};
			if (y < area.y0 || y >= area.y1) {
				keep(0, fScreen.width);
			} else {
				keep(0, area.x0);
				keep(area.x1, fScreen.width);
			}
		}
		const bool transparent = image.usesTransparent && image.transparentIndex >= 0;
		for (uint32 y = 0; y < area.Height(); y++) {
			uint32* row = fPicture.data() + size_t(area.y0 + y) * fScreen.width + area.x0;
			const uint32* below = fBase.data() + size_t(area.y0 + y) * fScreen.width + area.x0;
			const uint8* indices = image.indices.data() + size_t(y) * width;
			for (uint32 x = 0; x < width; x++) {
				const uint8 index = indices[x];
				if (transparent && index == image.transparentIndex) {
					row[x] = below[x];
					continue;
				}
				if (image.localColors.empty() && fMapper != nullptr) {
					row[x] = kOpaque | index;
				} else if (index < image.localColors.size()) {
					const GifColorType& color = image.localColors[index];
					row[x] = kOpaque | uint32(color.Red) << 16 | uint32(color.Green) << 8
						| uint32(color.Blue);
				}
			}
		}
	}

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
	const ColorMapper* fMapper;  // the global table's, or none
	LossyPixels fNear;  // with lossy: which pixels may stay as shown
	Screen fScreen;
	Picture fBase;  // what the screen shows before the current image
	Picture fPicture;  // the current frame's picture
	Picture fNext;  // the next frame's picture
	uint32 fTime = 0;
	uint32 fNextTime = 0;
	std::vector<uint8> fPixels;
};

// The whole file: its screen of width x height with the global table (none
// when table is null), the loop block, the images writeImages writes (it
// returns how that ended), and the close (GifFileClose.h).
template<typename WriteImages>
status_t WriteGifFile(BPositionIO* outDestination, const GifExtraSettings& extra, uint32 width,
	uint32 height, ColorMapObject* table, WriteImages writeImages)
{
	GifWriter writer;
	if (!writer.Open(outDestination))
		return ReportGifError(writer.Error());
	writer.SetLossy(extra.lossy);
	Outcome outcome;
	GifFileType* gif = writer.Handle();
	EGifSetGifVersion(gif, true);
	if (!PutOk(writer, EGifPutScreenDesc(gif, int(width), int(height), 8, 0, table)))
		outcome = GiflibFailed(writer);
	if (outcome.status == B_OK && extra.loop != kNoLoopBlock)
		outcome = WriteLoopBlock(writer, extra.loop);
	if (outcome.status == B_OK)
		outcome = writeImages(writer);
	return CloseGifFile(writer, outcome.status, outcome.giflibFailed);
}

// The whole file from the optimizer's plan: its global table, the loop
// block, its images.
status_t WriteOptimized(FrameOptimizer& optimizer, BPositionIO* outDestination,
	const GifExtraSettings& extra, bool interlace)
{
	ColorMapObject table = optimizer.GlobalTable();
	return WriteGifFile(outDestination, extra, optimizer.ScreenWidth(), optimizer.ScreenHeight(),
		&table, [&](GifWriter& writer) {
			Outcome outcome;
			status_t status = optimizer.WriteAll([&](CodedImage& image) {
				outcome = WriteCodedImage(writer, image, interlace);
				return outcome.status;
			});
			if (outcome.status == B_OK && status != B_OK)
				outcome = Outcome{status, false};
			return outcome;
		});
}

// The GIF of the animation with the settings of the call and extra, which
// may be a trial of the size search (GifSizeTarget.h): its lossy level, and
// a colour count below 256, which takes libimagequant's tables.
status_t WriteAnimationGif(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* ioExtension, const GifExtraSettings& extra)
{
	GifSettings settings;
	LoadSettings(&settings);
	ApplyExtensionSettings(ioExtension, &settings);
	if (extra.colors < 256)
		settings.palette = int32(Palette::Best);

	KmedFrameReader reader(inSource);
	if (status_t status = reader.ReadHeader(); status != B_OK)
		return status;
	if (reader.FrameCount() == 0 || !IsKnownPalette(settings.palette))
		return B_BAD_VALUE;
	const uint64 screenPixels = uint64(reader.ScreenWidth()) * reader.ScreenHeight();
	if (OverLimit(ioExtension, B_TRANSLATION_MAX_PIXELS, screenPixels, kDefaultMaxScreenPixels))
		return LimitExceeded(ioExtension, B_TRANSLATION_MAX_PIXELS);
	if (OverLimit(ioExtension, B_TRANSLATION_MAX_FRAMES, reader.FrameCount(), 0))
		return LimitExceeded(ioExtension, B_TRANSLATION_MAX_FRAMES);

	// The fixed palettes give the global table; their mappers need no scan.
	std::unique_ptr<ColorMapper> mapper;
	const Palette palette = Palette(settings.palette);
	const bool ownTables = palette == Palette::Optimized || palette == Palette::Best;
	if (!ownTables) {
		BitmapExtent extent{reader.ScreenWidth(), reader.ScreenHeight()};
		mapper = MakeMapper(settings, nullptr, extent, 0);
		if (!mapper || mapper->InitCheck() != B_OK)
			return B_NO_MEMORY;
	}

	// The optimizer, when asked for, takes every animation whose colours fit
	// one table, with the call's lossy level and the size search's colour
	// count; the others are coded as always.
	if (extra.optimize > kOptimizeNone) {
		FrameOptimizer optimizer(inSource, settings, mapper.get(), WantsComposedFrames(ioExtension),
			extra.optimize);
		optimizer.SetLossy(extra.lossy);
		optimizer.SetMaxColors(extra.colors);
		if (status_t status = optimizer.Gather(); status != B_OK)
			return status;
		if (optimizer.Fits())
			return WriteOptimized(optimizer, outDestination, extra, settings.interlace != 0);
		// Back to the first frame.
		if (status_t status = reader.ReadHeader(); status != B_OK)
			return status;
	}

	AnimationWriter animation(reader, settings, extra, mapper.get(),
		WantsComposedFrames(ioExtension));
	if (status_t status = animation.Start(); status != B_OK)
		return status;

	return WriteGifFile(outDestination, extra, reader.ScreenWidth(), reader.ScreenHeight(),
		mapper ? &mapper->fColorMap : nullptr,
		[&](GifWriter& writer) { return animation.WriteAll(writer); });
}

}  // namespace

status_t KmedToGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension)
{
	if (inSource == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;
	const GifExtraSettings extra = ReadExtraSettings(ioExtension);
	if (extra.maxSize <= 0)
		return WriteAnimationGif(inSource, outDestination, ioExtension, extra);
	return WriteWithinSize(inSource, outDestination, ioExtension, extra,
		[&](BPositionIO* out, const GifExtraSettings& trial) {
			return WriteAnimationGif(inSource, out, ioExtension, trial);
		});
}
