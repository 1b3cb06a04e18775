// The exported face of the PNG add-on: published tables, Identify (PNG by
// its signature and IHDR, else the bitmap-stream test), Translate routing,
// the settings panel and the settings vocabulary.
#include <cstdio>

#include "AddOnNotice.h"
#include "AddOnRoutines.h"
#include "BitmapHeader.h"
#include "BitmapToPng.h"
#include "CompressionLevel.h"
#include "ConfigFrame.h"
#include "ConfigView.h"
#include "DebugSwitch.h"
#include "ExtensionRequest.h"
#include "FormatRecords.h"
#include "PngFormats.h"
#include "PngHeader.h"
#include "PngSettingsTable.h"
#include "PngToBitmap.h"
#include "PngVersion.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

DebugSwitch gDebugSwitch("PNG_DEBUG");

const char translatorName[] = "PNG Translator";
const char translatorInfo[] = "PNG Translator " PNG_VERSION_LINE " " ADD_ON_MAKERS_NOTICE;
const int32 translatorVersion = 100;

// PNG keeps every pixel: its output row claims full quality.
const translation_format inputFormats[] = {
	MakeFormat(PNG_TYPE, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/png", "PNG image"),
	kBitsInputFormat,
	translation_format{},
};

const translation_format outputFormats[] = {
	MakeFormat(PNG_TYPE, B_TRANSLATOR_BITMAP, 1.0f, 0.8f, "image/png", "PNG image"),
	kBitsOutputFormat,
	translation_format{},
};

namespace {

// The details of an accepted bitmap stream, for a host that asked for them.
class BitmapDetailsObserver : public BitmapTestObserver {
public:
	explicit BitmapDetailsObserver(BMessage* details) :
		fDetails(details)
	{
	}

	void HeaderAccepted(const BitmapHeader& header) override { fHeader = header; }

	void Identified(const translator_info&) override
	{
		BitmapExtent extent;
		if (fDetails != nullptr && CheckBitmapHeader(fHeader, &extent) == B_OK) {
			fDetails->AddInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, int32(extent.width));
			fDetails->AddInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, int32(extent.height));
			fDetails->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, 1);
		}
	}

private:
	BMessage* fDetails;
	BitmapHeader fHeader;
};

}  // namespace

status_t IdentifyStream(BPositionIO* inSource, BMessage* ioExtension, translator_info* outInfo,
	uint32 outType)
{
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != PNG_TYPE)
		return B_NO_TRANSLATOR;
	if (inSource == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;

	status_t status = ReadPngSignature(inSource);
	if (status < 0 && status != B_NO_TRANSLATOR)
		return status;
	bool details = IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_DETAILS);
	if (status == B_NO_TRANSLATOR) {
		BitmapDetailsObserver observer(details ? ioExtension : nullptr);
		return IdentifyBitmapStream(inSource, inputFormats[kBitsRow], outInfo, &observer);
	}

	PngHeader header;
	if (status = ReadPngHeader(inSource, &header); status != B_OK) {
		if (gDebugSwitch.IsOn())
			fprintf(stderr, "PNG Translator - the PNG signature is not followed by a sound IHDR\n");
		return status;
	}
	if (status = CheckPixelLimit(header.width, header.height, ioExtension); status != B_OK)
		return status;
	if (details)
		AddPngDetails(inSource, header, ioExtension);
	FillTranslatorInfo(outInfo, inputFormats[kPngRow]);
	return B_OK;
}

status_t RouteTranslation(BPositionIO* inSource, uint32 inType, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	if (outType == PNG_TYPE && inType == B_TRANSLATOR_BITMAP)
		return WritePNG(inSource, outDestination, ioExtension);
	if (outType == B_TRANSLATOR_BITMAP && inType == PNG_TYPE)
		return ReadPNG(inSource, outDestination, ioExtension);
	return B_NO_TRANSLATOR;
}

status_t MakeSettingsView(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	return MakeConfigView<ConfigView>(ioExtension, outView, outExtent);
}

status_t DescribeSettings(BMessage* ioExtension)
{
	return DescribeTable(PngSettingsTable(), ioExtension);
}

status_t ReportSettingsProblem(BMessage*)
{
	// The PNG add-on keeps its settings in memory only: no save can fail.
	return B_OK;
}
