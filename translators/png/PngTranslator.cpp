// The exported face of the PNG add-on: published tables, Identify (PNG by
// its signature and IHDR, animated when an acTL comes before its image data,
// else the bitmap-stream test, else an animated bitmap stream to be written
// as APNG), Translate routing, the settings panel and the settings
// vocabulary.
#include <cstdio>
#include <cstring>

#include "AddOnNotice.h"
#include "AddOnRoutines.h"
#include "ApngFile.h"
#include "BitmapDetailsObserver.h"
#include "BitmapHeader.h"
#include "BitmapToApng.h"
#include "BitmapToPng.h"
#include "CompressionLevel.h"
#include "ConfigFrame.h"
#include "ConfigView.h"
#include "DebugSwitch.h"
#include "ExtensionRequest.h"
#include "FormatRecords.h"
#include "KmedFrameReader.h"
#include "KmedToApng.h"
#include "PassThrough.h"
#include "PngFormats.h"
#include "PngHeader.h"
#include "PngSettingsTable.h"
#include "PngToAnimatedBitmap.h"
#include "PngToBitmap.h"
#include "PngVersion.h"
#include "SpoolIO.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

DebugSwitch gDebugSwitch("PNG_DEBUG");

const char translatorName[] = "PNG Translator";
const char translatorInfo[] = "PNG Translator " PNG_VERSION_LINE " " ADD_ON_MAKERS_NOTICE;
const int32 translatorVersion = 100;

// PNG keeps every pixel: its output row claims full quality. An animated
// PNG is of the animated group: a host routes it through 'kmed'. The kmed
// row ranks below the GIF add-on's, which names such a stream first.
const translation_format inputFormats[] = {
	MakeFormat(PNG_TYPE, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/png", "PNG image"),
	kBitsInputFormat,
	MakeFormat(APNG_TYPE, KMED_TYPE, 1.0f, 1.0f, "image/apng", "APNG image"),
	MakeFormat(KMED_TYPE, KMED_TYPE, 0.4f, 0.6f, "image/x-kovo-animated-bitmap",
		"Kovo Animated Bitmap Format"),
	translation_format{},
};

const translation_format outputFormats[] = {
	MakeFormat(PNG_TYPE, B_TRANSLATOR_BITMAP, 1.0f, 0.8f, "image/png", "PNG image"),
	kBitsOutputFormat,
	MakeFormat(APNG_TYPE, KMED_TYPE, 1.0f, 0.8f, "image/apng", "APNG image"),
	translation_format{},
};

namespace {

// The frames, loop and running time of an animated PNG, in place of the one
// frame of a still PNG's details (loop and time for more than one frame, as
// for a GIF). Plays once is no loop, as for a GIF
// without a loop block; more plays count the ones after the first.
void AddApngDetails(const ApngSummary& summary, BMessage* message)
{
	message->RemoveName(B_TRANSLATOR_EXT_DETAIL_FRAMES);
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, int32(summary.frames));
	if (summary.frames < 2)
		return;
	if (summary.plays != 1 && summary.plays <= 0x80000000u)
		message->AddInt32(B_TRANSLATOR_EXT_DETAIL_LOOP,
			summary.plays == 0 ? 0 : int32(summary.plays - 1));
	message->AddInt64(B_TRANSLATOR_EXT_DETAIL_DURATION, int64(summary.durationMs));
}

// A PNG, still or animated, as an APNG: its frames as whole pictures through
// a 'kmed' stream between the reader and the writer.
status_t PngToApng(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension)
{
	BMessage local;
	BMessage* settings = ioExtension != nullptr ? ioExtension : &local;
	bool wasComposed = false;
	bool hadComposed = settings->FindBool(B_TRANSLATOR_EXT_COMPOSED, &wasComposed) == B_OK;
	settings->RemoveName(B_TRANSLATOR_EXT_COMPOSED);
	settings->AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	BSpoolIO frames;
	status_t status = PngToAnimatedBitmap(inSource, &frames, settings);
	if (status == B_OK) {
		frames.Seek(0, SEEK_SET);
		status = KmedToApng(&frames, outDestination, settings);
	}
	settings->RemoveName(B_TRANSLATOR_EXT_COMPOSED);
	if (hadComposed)
		settings->AddBool(B_TRANSLATOR_EXT_COMPOSED, wasComposed);
	return status;
}

}  // namespace

status_t IdentifyStream(BPositionIO* inSource, BMessage* ioExtension, translator_info* outInfo,
	uint32 outType)
{
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != PNG_TYPE
		&& outType != APNG_TYPE && outType != KMED_TYPE)
		return B_NO_TRANSLATOR;
	if (inSource == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;

	status_t status = ReadPngSignature(inSource);
	if (status < 0 && status != B_NO_TRANSLATOR)
		return status;
	bool details = IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_DETAILS);
	if (status == B_NO_TRANSLATOR) {
		// An animated bitmap stream is taken only to be written as APNG (a
		// bitmap stream as an APNG of one frame); none is made of a bitmap.
		if (outType == APNG_TYPE && IsKmedStream(inSource)) {
			FillTranslatorInfo(outInfo, inputFormats[kKmedRow]);
			return B_OK;
		}
		if (outType == KMED_TYPE)
			return B_NO_TRANSLATOR;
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
	off_t afterHeader = inSource->Position();
	ApngSummary summary;
	bool animated = ReadApngSummary(inSource, false, &summary);
	if (details) {
		inSource->Seek(afterHeader, SEEK_SET);
		AddPngDetails(inSource, header, ioExtension);
		if (animated) {
			inSource->Seek(afterHeader, SEEK_SET);
			summary = ApngSummary{};
			ReadApngSummary(inSource, true, &summary);
			AddApngDetails(summary, ioExtension);
		}
	}
	// Asked for a still image or a PNG, an animated PNG is the PNG it also
	// is (its image for viewers that do not animate).
	bool asApng = animated && (outType == 0 || outType == APNG_TYPE || outType == KMED_TYPE);
	FillTranslatorInfo(outInfo, inputFormats[asApng ? kApngRow : kPngRow]);
	return B_OK;
}

status_t RouteTranslation(BPositionIO* inSource, uint32 inType, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	if (outType == PNG_TYPE && inType == B_TRANSLATOR_BITMAP)
		return WritePNG(inSource, outDestination, ioExtension);
	bool png = inType == PNG_TYPE || inType == APNG_TYPE;
	if (outType == B_TRANSLATOR_BITMAP && png)
		return ReadPNG(inSource, outDestination, ioExtension);
	if (outType == KMED_TYPE && png)
		return PngToAnimatedBitmap(inSource, outDestination, ioExtension);
	if (outType == APNG_TYPE && inType == KMED_TYPE)
		return KmedToApng(inSource, outDestination, ioExtension);
	if (outType == APNG_TYPE && inType == B_TRANSLATOR_BITMAP)
		return BitmapToApng(inSource, outDestination, ioExtension);
	if (outType == APNG_TYPE && inType == PNG_TYPE)
		return PngToApng(inSource, outDestination, ioExtension);
	// An animated PNG is a PNG as it stands.
	if (outType == PNG_TYPE && inType == APNG_TYPE)
		return CopyStream(inSource, outDestination);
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
