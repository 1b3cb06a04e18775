/*
 * Steps through a GIF's images and hands out their rows, with giflib reading the records and one
 * of two decoders the pixels. NextImage finishes the previous image, gathers the extensions before
 * the next one and picks the decoder; ReadRow then gives one row a call. The add-on's own decoder
 * reads through a log, so when it gives up, _FallBack can replay the same bytes to giflib, which
 * decides whether the data is bad.
 */
#include "GifImageReader.h"

#include <atomic>
#include <cstring>

#include "GifErrors.h"

namespace {

std::atomic<bool> gUseOwnDecoder{true};
// Own decodes count when an image is finished, giflib's when it starts or takes over, so an image
// abandoned midway on the fast path is in neither.
std::atomic<uint64> gOwnDecodes{0};
std::atomic<uint64> gGiflibDecodes{0};

}  // namespace

GifDecodeCounts GifDecodeCountsForTesting()
{
	return GifDecodeCounts{gOwnDecodes.load(), gGiflibDecodes.load()};
}

void UseOwnLzwDecoderForTesting(bool use)
{
	gUseOwnDecoder = use;
}

status_t GifImageReader::Open(BPositionIO* source)
{
	if (!fReader.Open(source))
		return ReportGifError(fReader.Error());
	return B_OK;
}

uint32 GifImageReader::ScreenWidth() const
{
	return uint32(fReader.Handle()->SWidth);
}

uint32 GifImageReader::ScreenHeight() const
{
	return uint32(fReader.Handle()->SHeight);
}

uint8 GifImageReader::BackgroundIndex() const
{
	return uint8(fReader.Handle()->SBackGroundColor);
}

const ColorMapObject* GifImageReader::GlobalMap() const
{
	return fReader.Handle()->SColorMap;
}

status_t GifImageReader::_Failed()
{
	fReader.NoteFailure();
	return ReportGifError(fReader.Error());
}

status_t GifImageReader::_ReadExtension(GifImageControl* control)
{
	GifFileType* gif = fReader.Handle();
	int label = 0;
	GifByteType* block = nullptr;
	if (DGifGetExtension(gif, &label, &block) == GIF_ERROR)
		return _Failed();

	// block[0] is the length, then flags, delay (low byte first) and transparent index. Flags 0x09
	// give disposal 2 and a transparent index.
	if (label == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
		control->delay = uint16(block[2] | (block[3] << 8));
		control->disposal = uint8((block[1] >> 2) & 0x07);
		if ((block[1] & 0x01) != 0)
			control->transparentIndex = block[4];
	}
	bool loopBlock = label == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11
		&& (memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);

	// A null block is the terminator: an extension may end at its first
	// sub-block (an empty comment, "21 FE 00"), and asking for more there
	// would read the next record as data.
	while (block != nullptr) {
		if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
			return _Failed();
		// Only the first count is taken: 01 05 00 gives 5.
		if (loopBlock && block != nullptr && block[0] >= 3 && block[1] == 1) {
			fLoopCount = int32(block[2] | (block[3] << 8));
			loopBlock = false;
		}
	}
	return B_OK;
}

status_t GifImageReader::NextImage(GifImage* image, bool* found)
{
	*found = false;
	// The file is read in sequence, so the previous image's data must be used up before the next
	// record can be read.
	if (fFast && fRowsLeft > 0) {
		// Rows left unread: our decoder checks them without spelling them.
		if (fDecoder.SkipRest()) {
			fRowsLeft = 0;
			fFast = false;
			fReader.ClearLog();
			gOwnDecodes.fetch_add(1, std::memory_order_relaxed);
		} else if (status_t status = _FallBack(); status != B_OK) {
			return status;
		}
	}
	// Reached with rows left when giflib decodes the image; broken data there fails this call.
	while (fRowsLeft > 0) {
		const uint8* row;
		if (status_t status = ReadRow(&row); status != B_OK)
			return status;
	}

	GifFileType* gif = fReader.Handle();
	// Fresh for each call, so an extension's values reach only the image that follows it.
	GifImageControl control;
	for (;;) {
		GifRecordType type;
		if (DGifGetRecordType(gif, &type) == GIF_ERROR)
			return _Failed();
		if (type == TERMINATE_RECORD_TYPE)
			return B_OK;
		if (type == EXTENSION_RECORD_TYPE) {
			if (status_t status = _ReadExtension(&control); status != B_OK)
				return status;
			continue;
		}
		if (type != IMAGE_DESC_RECORD_TYPE) {
			return ReportGifError(D_GIF_ERR_WRONG_RECORD);
		}

		if (DGifGetImageDesc(gif) == GIF_ERROR)
			return _Failed();
		// giflib 5 keeps a copy of every descriptor read for its whole-file
		// reader; nothing here uses them, and thousands of frames would
		// pile them up.
		GifFreeSavedImages(gif);
		gif->SavedImages = nullptr;
		gif->ImageCount = 0;

		const GifImageDesc& desc = gif->Image;
		if (desc.Width <= 0 || desc.Height <= 0) {
			// An image without pixels is refused, as giflib's whole-file
			// reader refuses it: without an error code.
			return ReportGifError(0);
		}

		image->index = fImageCount++;
		image->left = uint32(desc.Left);
		image->top = uint32(desc.Top);
		image->width = uint32(desc.Width);
		image->height = uint32(desc.Height);
		image->interlaced = desc.Interlace;
		image->hasOwnMap = desc.ColorMap != nullptr;
		// Null when neither the image nor the screen has a table. The map still belongs to giflib.
		image->colorMap = image->hasOwnMap ? desc.ColorMap : gif->SColorMap;
		image->control = control;

		try {
			if (fRow.size() < image->width + GifLzwDecoder::kRowSlack)
				fRow.resize(image->width + GifLzwDecoder::kRowSlack);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		fRowsLeft = image->height;
		// DGifGetImageDesc's last read is the code size byte.
		const GifStreamContext& context = fReader.Context();
		// Emptied here so that the log begins just after the code size byte, where giflib would
		// start on the data.
		fReader.ClearLog();
		fRowsDecoded = 0;
		fFast = gUseOwnDecoder.load(std::memory_order_relaxed) && context.lastLength == 1
			&& GifLzwDecoder::Takes(context.lastByte);
		if (fFast) {
			fDecoder.Start(context.lastByte, uint64(image->width) * image->height,
				GifReader::ReadLogged, &fReader);
		} else {
			gGiflibDecodes.fetch_add(1, std::memory_order_relaxed);
		}
		*found = true;
		return B_OK;
	}
}

// Giflib starts the image over, so the rows already handed out are decoded again and dropped:
// after 4 good rows, 4 are repeated and the caller's next DGifGetLine gives the fifth. fRowsLeft
// has already counted them and stays.
status_t GifImageReader::_FallBack()
{
	fFast = false;
	gGiflibDecodes.fetch_add(1, std::memory_order_relaxed);
	// An incomplete log cannot be replayed.
	if (fReader.LogFailed())
		return B_NO_MEMORY;
	fReader.ReplayLog();
	GifFileType* gif = fReader.Handle();
	for (uint32 y = 0; y < fRowsDecoded; y++) {
		if (DGifGetLine(gif, fRow.data(), gif->Image.Width) == GIF_ERROR)
			return _Failed();
	}
	return B_OK;
}

// The row points into fRow, which the next read overwrites. Rows come in the order the file stores
// them, interlaced or not.
status_t GifImageReader::ReadRow(const uint8** row)
{
	if (fRowsLeft == 0)
		return B_ERROR;
	GifFileType* gif = fReader.Handle();
	if (fFast) {
		if (fDecoder.DecodeRow(fRow.data(), uint32(gif->Image.Width))) {
			fRowsDecoded++;
			// After the last row no fallback can follow, so the log can go.
			if (--fRowsLeft == 0) {
				fReader.ClearLog();
				gOwnDecodes.fetch_add(1, std::memory_order_relaxed);
			}
			*row = fRow.data();
			return B_OK;
		}
		if (status_t status = _FallBack(); status != B_OK)
			return status;
	}
	if (DGifGetLine(gif, fRow.data(), gif->Image.Width) == GIF_ERROR)
		return _Failed();
	fRowsLeft--;
	*row = fRow.data();
	return B_OK;
}
