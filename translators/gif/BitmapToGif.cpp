#include "BitmapToGif.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include <gif_lib.h>

#include "BestImageWriter.h"
#include "BitmapHeader.h"
#include "BitmapRowReader.h"
#include "GifErrors.h"
#include "GifExtraSettings.h"
#include "GifFileClose.h"
#include "GifInterlace.h"
#include "GifSettings.h"
#include "GifSizeTarget.h"
#include "GifWriter.h"
#include "HeldRows.h"
#include "MapperFactory.h"
#include "PixelLimit.h"
#include "RowEncoder.h"
#include "StillOptimizer.h"

namespace {

// A GIF's logical screen and image sizes are 16-bit fields.
constexpr uint32 kMaxGifSide = 65535;

// What ended the writing of the image.
struct Outcome {
	status_t status = B_OK;  // a status named by the failing step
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

bool PutLine(GifWriter& writer, uint8* row, uint32 width)
{
	return writer.PutLine(row, width);
}

// The rows top to bottom, each group written as soon as it is mapped. A
// failing read ends the translation after the rows before it are written.
Outcome WriteRowsInOrder(GifWriter& writer, RowEncoder& encoder, BitmapRowReader& rows,
	uint32 width, uint32 height)
{
	for (uint32 y = 0; y < height;) {
		uint32 count = std::min(kRowGroup, height - y);
		status_t readStatus = B_OK;
		uint32 got = 0;
		for (; got < count; got++) {
			if (readStatus = rows.ReadRow(got); readStatus != B_OK)
				break;
		}
		// EncodeRows takes 1 ... kRowGroup rows: a group whose first read
		// failed has none to map.
		uint8* indices = encoder.IndexRows();
		if (got > 0)
			encoder.EncodeRows(rows.Pixels(0), rows.SlotStride(), indices, got);
		for (uint32 r = 0; r < got; r++) {
			if (!PutLine(writer, indices + size_t(r) * width, width))
				return GiflibFailed(writer);
		}
		if (readStatus != B_OK)
			return Fail(readStatus);
		y += got;
	}
	return Outcome{};
}

// The rows in the four passes. Every index row is mapped before the first
// pass goes out, but only rows the stream really holds are kept (HeldRows):
// once the data has ended, every row read repeats the last one, so a run of
// whole groups read empty is not kept but mapped again, from the errors
// saved at its start and the repeated row, whenever it is needed: when data
// comes again after it (then its rows are kept after all), and for each pass
// when the image ends with it. A failing read ends the translation before
// any row is written.
Outcome WriteRowsInterlaced(GifWriter& writer, RowEncoder& encoder, BitmapRowReader& rows,
	HeldRows& held, uint8* repeated, uint32 width, uint32 height)
{
	const size_t pixelBytes = size_t(width) * 4;
	// The first row of the empty run at the end of what was read; height
	// while there is none.
	uint32 runStart = height;
	// Maps the run's rows from runStart to end again, group by group as
	// first mapped, into the encoder's index rows; use(y, count) takes each
	// group and returns false to stop.
	auto remapRun = [&](uint32 end, auto&& use) {
		encoder.RestoreErrors();
		for (uint32 y = runStart; y < end; y += kRowGroup) {
			uint32 count = std::min(kRowGroup, end - y);
			encoder.EncodeRows(repeated, 0, encoder.IndexRows(), count);
			if (!use(y, count))
				return false;
		}
		return true;
	};

	for (uint32 y = 0; y < height;) {
		uint32 count = std::min(kRowGroup, height - y);
		bool empty = true;
		for (uint32 r = 0; r < count; r++) {
			if (status_t status = rows.ReadRow(r); status != B_OK)
				return Fail(status);
			empty = empty && rows.LastRowEmpty();
		}
		if (empty) {
			if (runStart == height) {
				runStart = y;
				encoder.SaveErrors();
				memcpy(repeated, rows.Pixels(0), pixelBytes);
			}
			y += count;
			continue;
		}
		if (runStart != height) {
			bool kept = remapRun(y, [&](uint32 groupY, uint32 groupCount) {
				uint8* target = held.Row(groupY);
				if (target != nullptr)
					memcpy(target, encoder.IndexRows(), groupCount * size_t(width));
				return target != nullptr;
			});
			if (!kept)
				return Fail(B_NO_MEMORY);
			runStart = height;
		}
		uint8* indices = held.Row(y);
		if (indices == nullptr)
			return Fail(B_NO_MEMORY);
		encoder.EncodeRows(rows.Pixels(0), rows.SlotStride(), indices, count);
		y += count;
	}

	for (const GifInterlacePass& pass : kGifInterlacePass) {
		uint32 y = pass.start;
		for (; y < runStart; y += pass.step) {
			if (!PutLine(writer, held.Row(y), width))
				return GiflibFailed(writer);
		}
		if (runStart == height)
			continue;
		bool written = remapRun(height, [&](uint32 groupY, uint32 groupCount) {
			for (; y < groupY + groupCount; y += pass.step) {
				uint8* row = encoder.IndexRows() + size_t(y - groupY) * width;
				if (!PutLine(writer, row, width))
					return false;
			}
			return true;
		});
		if (!written)
			return GiflibFailed(writer);
	}
	return Outcome{};
}

Outcome WriteImage(GifWriter& writer, const GifSettings& settings, ColorMapper& mapper,
	BPositionIO* source, const BitmapExtent& extent, uint32 rowBytes)
{
	const uint32 width = extent.width;
	const uint32 height = extent.height;
	const bool interlace = settings.interlace != 0;

	RowEncoder encoder(settings, mapper, width);
	BitmapRowReader rows(source, width, rowBytes, kRowGroup);
	if (encoder.Allocate(interlace) != B_OK || rows.InitCheck() != B_OK)
		return Fail(B_NO_MEMORY);
	// Interlaced output holds index rows until the last is computed
	// (HeldRows), and the repeated row of an empty run. The first block is
	// obtained before anything is written.
	HeldRows held(width);
	std::unique_ptr<uint8[]> repeated;
	if (interlace) {
		repeated.reset(new (std::nothrow) uint8[size_t(width) * 4]);
		if (!repeated || held.Row(0) == nullptr)
			return Fail(B_NO_MEMORY);
	}

	GifFileType* gif = writer.Handle();
	EGifSetGifVersion(gif, true);
	if (EGifPutScreenDesc(gif, int(width), int(height), 8, 0, &mapper.fColorMap) != GIF_OK
		|| writer.Failed())
		return GiflibFailed(writer);
	if (Transparency(settings.transparency) != Transparency::None) {
		// Graphic control block: packed flags (transparent colour flag set,
		// disposal 0, no user input), delay 0 (little-endian), the
		// transparent colour index.
		const GifByteType control[4] = {0x01, 0x00, 0x00, mapper.fTransparentIndex};
		if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK || writer.Failed())
			return GiflibFailed(writer);
	}
	if (EGifPutImageDesc(gif, 0, 0, int(width), int(height), interlace, nullptr) != GIF_OK
		|| writer.Failed())
		return GiflibFailed(writer);
	writer.StartImageData(Transparency(settings.transparency) != Transparency::None
			? int(mapper.fTransparentIndex)
			: -1);

	// The rows are masked in place as giflib masks them: the rows passed are
	// ours.
	if (interlace)
		return WriteRowsInterlaced(writer, encoder, rows, held, repeated.get(), width, height);
	return WriteRowsInOrder(writer, encoder, rows, width, height);
}

// With optimize above 0: every row mapped as always and held (growing with
// the rows really read), then written by the still optimizer. A failing read
// ends the translation before anything is written.
Outcome WriteOptimizedImage(GifWriter& writer, const GifSettings& settings, ColorMapper& mapper,
	BPositionIO* source, const BitmapExtent& extent, uint32 rowBytes, int32 level)
{
	const uint32 width = extent.width;
	const uint32 height = extent.height;
	RowEncoder encoder(settings, mapper, width);
	BitmapRowReader rows(source, width, rowBytes, kRowGroup);
	if (encoder.Allocate() != B_OK || rows.InitCheck() != B_OK)
		return Fail(B_NO_MEMORY);
	StillImage image;
	try {
		for (uint32 y = 0; y < height;) {
			const uint32 count = std::min(kRowGroup, height - y);
			for (uint32 r = 0; r < count; r++) {
				if (status_t status = rows.ReadRow(r); status != B_OK)
					return Fail(status);
			}
			image.indices.resize(size_t(y + count) * width);
			encoder.EncodeRows(rows.Pixels(0), rows.SlotStride(),
				image.indices.data() + size_t(y) * width, count);
			y += count;
		}
		image.colors.assign(mapper.fColorMap.Colors,
			mapper.fColorMap.Colors + mapper.fColorMap.ColorCount);
	} catch (const std::bad_alloc&) {
		return Fail(B_NO_MEMORY);
	}
	if (Transparency(settings.transparency) != Transparency::None)
		image.transparentIndex = mapper.fTransparentIndex;
	GifWriteResult result
		= WriteOptimizedStill(writer, width, height, settings.interlace != 0, level, image);
	return Outcome{result.status, result.giflibFailed};
}

// A header that claims rows the stream does not hold is no image: at least
// one row of pixels must follow it. (Data that ends later follows the
// short-read rule of BitmapRowReader.) Asked with one byte read at the end
// of the first row, so nothing is allocated for it; a stream that cannot
// read there leaves the question to the row reads.
status_t CheckFirstRow(BPositionIO* source, uint32 width)
{
	off_t start = source->Position();
	if (start < 0)
		return B_OK;
	uint8 byte;
	ssize_t got = source->ReadAt(start + off_t(width) * 4 - 1, &byte, 1);
	return got == 0 ? B_ILLEGAL_DATA : B_OK;
}

// The GIF of the bitmap with the settings of the call and extra, which may
// be a trial of the size search (GifSizeTarget.h): its lossy level, and a
// colour count below 256, which takes libimagequant's table.
status_t WriteBitmapGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension,
	const GifExtraSettings& extra)
{
	GifSettings settings;
	LoadSettings(&settings);
	ApplyExtensionSettings(ioExtension, &settings);
	if (extra.colors < 256)
		settings.palette = int32(Palette::Best);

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
	if (!IsKnownPalette(settings.palette))
		return B_BAD_VALUE;
	// The host's pixel limit, on the size the header claims.
	if (ExceedsPixelLimit(ioExtension, extent.width, extent.height))
		return B_LIMIT_REACHED;
	if (status_t status = CheckFirstRow(inSource, extent.width); status != B_OK)
		return status;

	GifWriter writer;
	if (!writer.Open(outDestination))
		return ReportGifError(writer.Error());
	writer.SetLossy(extra.lossy);

	Outcome outcome;
	if (Palette(settings.palette) == Palette::Best) {
		GifWriteResult result
			= WriteBestImage(writer, settings, extra, inSource, extent, header.rowBytes);
		outcome = Outcome{result.status, result.giflibFailed};
	} else {
		std::unique_ptr<ColorMapper> mapper
			= MakeMapper(settings, inSource, extent, header.rowBytes);
		status_t status = mapper ? mapper->InitCheck() : B_NO_MEMORY;
		if (status != B_OK)
			outcome = Fail(status);
		else if (extra.optimize > kOptimizeNone)
			outcome = WriteOptimizedImage(writer, settings, *mapper, inSource, extent,
				header.rowBytes, extra.optimize);
		else
			outcome = WriteImage(writer, settings, *mapper, inSource, extent, header.rowBytes);
	}
	return CloseGifFile(writer, outcome.status, outcome.giflibFailed);
}

}  // namespace

status_t BitmapToGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension)
{
	if (inSource == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;
	const GifExtraSettings extra = ReadExtraSettings(ioExtension);
	if (extra.maxSize <= 0)
		return WriteBitmapGif(inSource, outDestination, ioExtension, extra);
	return WriteWithinSize(inSource, outDestination, ioExtension, extra,
		[&](BPositionIO* out, const GifExtraSettings& trial) {
			return WriteBitmapGif(inSource, out, ioExtension, trial);
		});
}
