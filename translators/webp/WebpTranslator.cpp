// The exported face of the WebP add-on: published tables, Identify (WebP by
// its RIFF header and chunks, else the bitmap-stream and animated-stream
// tests), Translate routing, the settings panel and the settings vocabulary.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "AddOnNotice.h"
#include "AddOnRoutines.h"
#include "BitmapDetailsObserver.h"
#include "BitmapHeader.h"
#include "BitmapToWebp.h"
#include "ConfigFrame.h"
#include "ConfigView.h"
#include "DebugSwitch.h"
#include "ExtensionRequest.h"
#include "FormatRecords.h"
#include "KmedFrameReader.h"
#include "KmedToWebp.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"
#include "WebpDetails.h"
#include "WebpFormats.h"
#include "WebpImageInfo.h"
#include "WebpInput.h"
#include "WebpSettings.h"
#include "WebpSettingsTable.h"
#include "WebpToBitmap.h"
#include "WebpVersion.h"

DebugSwitch gDebugSwitch("WEBP_DEBUG");

const char translatorName[] = "WebP Translator";
const char translatorInfo[] = "WebP Translator " WEBP_VERSION_LINE " " ADD_ON_MAKERS_NOTICE;
const int32 translatorVersion = 100;

// WebP read keeps what the file holds: full quality. Written, it may be
// lossy, so it claims less than PNG's writer and never displaces the GIF
// add-on as the writer of animated bitmap streams it reads.
const translation_format inputFormats[] = {
	MakeFormat(WEBP_TYPE, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/webp", "WebP image"),
	kBitsInputFormat,
	MakeFormat(WEBP_TYPE, KMED_TYPE, 1.0f, 1.0f, "image/webp", "WebP image"),
	MakeFormat(KMED_TYPE, KMED_TYPE, 0.4f, 0.5f, "image/x-kovo-animated-bitmap",
		"Kovo Animated Bitmap Format"),
	translation_format{},
};

const translation_format outputFormats[] = {
	MakeFormat(WEBP_TYPE, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/webp", "WebP image"),
	kBitsOutputFormat,
	translation_format{},
};

namespace {

// A WebP file: read whole and its chunks parsed, so that a file libwebp
// would refuse is refused here (B_ILLEGAL_DATA), and its canvas checked
// against the limits.
status_t IdentifyWebp(BPositionIO* source, BMessage* ioExtension, translator_info* outInfo,
	uint32 outType)
{
	std::vector<uint8> file;
	status_t status = ReadWebpFile(source, &file);
	if (status != B_OK)
		return status;
	WebpImageInfo info;
	if (status = ReadWebpImageInfo(file, ioExtension, &info); status != B_OK) {
		if (gDebugSwitch.IsOn())
			fprintf(stderr, "WebP Translator - the RIFF header is not followed by sound chunks\n");
		return status;
	}
	if (status = CheckWebpLimits(info, ioExtension); status != B_OK)
		return status;
	if (IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_DETAILS))
		AddWebpDetails(info, ioExtension);
	FillTranslatorInfo(outInfo, inputFormats[outType == KMED_TYPE ? kWebpKmedRow : kWebpBitsRow]);
	return B_OK;
}

}  // namespace

status_t IdentifyStream(BPositionIO* inSource, BMessage* ioExtension, translator_info* outInfo,
	uint32 outType)
{
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != WEBP_TYPE
		&& outType != KMED_TYPE)
		return B_NO_TRANSLATOR;
	if (inSource == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;

	off_t start = inSource->Position();
	if (start < 0)
		return status_t(start);
	uint32 riffSize = 0;
	status_t status = ReadWebpSignature(inSource, &riffSize);
	if (status < 0 && status != B_NO_TRANSLATOR)
		return status;
	if (status == B_OK) {
		if (inSource->Seek(start, SEEK_SET) != start)
			return B_ERROR;
		try {
			return IdentifyWebp(inSource, ioExtension, outInfo, outType);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
	}
	bool details = IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_DETAILS);
	BitmapDetailsObserver observer(details ? ioExtension : nullptr);
	status = IdentifyBitmapStream(inSource, inputFormats[kBitsRow], outInfo, &observer);
	// An animated bitmap stream, which this add-on writes as an animated
	// WebP: named by its published row unless a bitmap is asked for.
	if (status == B_NO_TRANSLATOR && outType != B_TRANSLATOR_BITMAP && IsKmedStream(inSource)) {
		FillTranslatorInfo(outInfo, inputFormats[kKmedRow]);
		return B_OK;
	}
	return status;
}

status_t RouteTranslation(BPositionIO* inSource, uint32 inType, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	if (outType == WEBP_TYPE && inType == B_TRANSLATOR_BITMAP)
		return BitmapToWebp(inSource, outDestination, ioExtension);
	if (outType == WEBP_TYPE && inType == KMED_TYPE)
		return KmedToWebp(inSource, outDestination, ioExtension);
	if (outType == B_TRANSLATOR_BITMAP && inType == WEBP_TYPE)
		return WebpToBitmap(inSource, outDestination, ioExtension);
	if (outType == KMED_TYPE && inType == WEBP_TYPE)
		return WebpToAnimatedBitmap(inSource, outDestination, ioExtension);
	return B_NO_TRANSLATOR;
}

status_t MakeSettingsView(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	return MakeConfigView<ConfigView>(ioExtension, outView, outExtent);
}

status_t DescribeSettings(BMessage* ioExtension)
{
	if (status_t status = DescribeTable(WebpSettingsTable(), ioExtension); status != B_OK)
		return status;
	// What the panel set, for a host's --help.
	return DescribeCurrent(WebpSettingsTable(), CurrentWebpSettings(), ioExtension);
}

status_t ReportSettingsProblem(BMessage*)
{
	// The WebP add-on keeps its settings in memory only: no save can fail.
	return B_OK;
}
