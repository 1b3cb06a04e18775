/*
 * Encodes a 32-bit bitmap stream as one WebP file. Header, settings and size are checked before
 * any pixel row is read, and the first failing check decides the status. The rows are then
 * gathered in memory, coded lossy or lossless by libwebp, and handed to the destination only after
 * encoding has succeeded.
 */
#include "BitmapToWebp.h"

#include <vector>

#include "BitmapHeader.h"
#include "GraphicsDefs.h"
#include "PixelLimit.h"
#include "WebpCoding.h"
#include "WebpPicture.h"
#include "WebpSettings.h"

status_t BitmapToWebp(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings)
{
	WebpSettings call = LookupWebpSettings(settings);
	BitmapHeader header;
	ssize_t got = ReadBitmapHeader(inSource, &header);
	if (got < 0)
		return status_t(got);
	if (size_t(got) < kBitmapHeaderSize || header.magic != B_TRANSLATOR_BITMAP
		|| (header.colorSpace != B_RGBA32 && header.colorSpace != B_RGB32))
		return B_NO_TRANSLATOR;
	BitmapExtent extent;
	if (CheckBitmapHeader(header, &extent) != B_OK)
		return B_ILLEGAL_DATA;
	// Tested after the header, so a stream of another kind gives B_NO_TRANSLATOR even when the
	// settings are bad as well.
	if (CheckWebpSettings(call) != B_OK)
		return B_BAD_VALUE;
	if (ExceedsPixelLimit(settings, extent.width, extent.height))
		return B_LIMIT_REACHED;
	if (extent.width > kMaxWebpSide || extent.height > kMaxWebpSide)
		return B_NO_MEMORY;

	std::vector<uint8> pixels;
	if (status_t status = ReadBitmapRows(inSource, extent.width, extent.height, header.rowBytes,
			header.colorSpace == B_RGB32, &pixels);
		status != B_OK)
		return status;

	bool lossless = CodesLossless(call, [&] {
		return HasFewColors(pixels.data(), extent.width, extent.height, size_t(extent.width) * 4);
	});
	WebPConfig config;
	if (!MakeWebpConfig(call, lossless, &config))
		return B_BAD_VALUE;
	WrappedPicture picture(pixels.data(), extent.width, extent.height);
	CodedBytes coded;
	coded.Attach(picture.Get());
	// WebPEncode returns zero on failure and leaves the reason in the picture's error_code.
	if (!WebPEncode(&config, picture.Get()))
		return picture.Get()->error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? B_NO_MEMORY : B_ERROR;
	return WriteCodedFile(outDestination, coded.Data(), coded.Size());
}
