#include "BitmapToGif.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <gif_lib.h>

#include "BestImageWriter.h"
#include "BitmapHeader.h"
#include "BitmapRowReader.h"
#include "GifErrors.h"
#include "GifExtraSettings.h"
#include "GifInterlace.h"
#include "GifSettings.h"
#include "GifWriter.h"
#include "HeldRows.h"
#include "MapperFactory.h"
#include "RowEncoder.h"

namespace {

// A GIF's logical screen and image sizes are 16-bit fields.
constexpr uint32 kMaxGifSide = 65535;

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
	// Interlaced output holds every index row until the last is computed
	// (HeldRows). The first block is obtained before anything is written.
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
		for (const GifInterlacePass& pass : kGifInterlacePass) {
			for (uint32 y = pass.start; y < height; y += pass.step) {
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
	if (settings.palette < 0 || settings.palette > kLastPalette)
		return B_BAD_VALUE;

	GifWriter writer;
	if (!writer.Open(outDestination))
		return ReportGifError(writer.Error());

	Outcome outcome;
	if (settings.palette == kBestPalette) {
		GifWriteResult result = WriteBestImage(writer, settings, ReadExtraSettings(ioExtension),
			inSource, extent, header.rowBytes);
		outcome = Outcome{result.status, result.giflibFailed};
	} else {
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
		return ReportGifError(writer.Error());
	if (outcome.status != B_OK)
		return outcome.status;
	return closed ? B_OK : ReportGifError(writer.Error());
}
