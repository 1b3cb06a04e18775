// The exported face of the GIF add-on: published tables, Identify and
// Translate routing.
#include <cstdio>
#include <cstring>
#include <new>

#include "AddOnNotice.h"
#include "AddOnRoutines.h"
#include "AnimationDetails.h"
#include "BitmapHeader.h"
#include "BitmapToGif.h"
#include "ConfigFrame.h"
#include "ConfigView.h"
#include "DebugSwitch.h"
#include "FormatRecords.h"
#include "GifDetails.h"
#include "GifErrors.h"
#include "GifFormats.h"
#include "GifSettings.h"
#include "GifSettingsVocabulary.h"
#include "GifStreamAdapters.h"
#include "GifToAnimatedBitmap.h"
#include "GifToBitmap.h"
#include "GifToComposedFrames.h"
#include "ImageQuantLibrary.h"
#include "KmedFrameReader.h"
#include "KmedToGif.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

// Built during static initialisation, when the add-on is loaded, under the name GIF_DEBUG.
DebugSwitch gDebugSwitch("GIF_DEBUG");

const char translatorName[] = "GIF Translator";
const char translatorInfo[] = "GIF Translator Version 1.0 " ADD_ON_MAKERS_NOTICE;
const int32 translatorVersion = 100;

// IdentifyStream picks rows of this table by position, through kGifBitsRow, kBitsRow, kGifKmedRow
// and kKmedRow, so a row that is moved or inserted needs those constants changed with it. The
// zeroed entry closes the table.
const translation_format inputFormats[] = {
	MakeFormat(GIF_TYPE, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/gif", "GIF image"),
	kBitsInputFormat,
	MakeFormat(GIF_TYPE, KMED_TYPE, 1.0f, 1.0f, "image/gif", "GIF image"),
	MakeFormat(KMED_TYPE, KMED_TYPE, 0.5f, 0.6f, "image/x-kovo-animated-bitmap",
		"Kovo Animated Bitmap Format"),
	translation_format{},
};

const translation_format outputFormats[] = {
	MakeFormat(GIF_TYPE, B_TRANSLATOR_BITMAP, 0.5f, 0.4f, "image/gif", "GIF image"),
	kBitsOutputFormat,
	translation_format{},
};

// Tries the source as a GIF first, then as a bitmap stream, then as an animated bitmap stream; the
// first that matches fills outInfo.
status_t IdentifyStream(BPositionIO* inSource, BMessage* ioExtension, translator_info* outInfo,
	uint32 outType)
{
	// An outType of 0 leaves the output open. This test comes before the null checks, so an
	// unsupported type gives B_NO_TRANSLATOR even with a null source.
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != GIF_TYPE
		&& outType != KMED_TYPE)
		return B_NO_TRANSLATOR;
	if (inSource == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;

	GifReader reader;
	if (reader.Open(inSource)) {
		// Details only on request; they never change the outcome.
		bool details = false;
		if (ioExtension != nullptr
			&& ioExtension->FindBool(B_TRANSLATOR_EXT_DETAILS, &details) == B_OK && details) {
			// Running out of memory here is swallowed: the message may lack details, yet the GIF
			// is still identified.
			try {
				AddGifDetails(reader.Handle(), ioExtension);
			} catch (const std::bad_alloc&) {
			}
		}
		reader.Close();
		// Only a request for KMED_TYPE selects the kmed row; 0, B_TRANSLATOR_BITMAP and GIF_TYPE
		// all report the bitmap row.
		const translation_format& row
			= inputFormats[outType == KMED_TYPE ? kGifKmedRow : kGifBitsRow];
		FillTranslatorInfo(outInfo, row);
		return B_OK;
	}
	PrintGifErrorCode(reader.Error());
	// Only B_NO_TRANSLATOR lets the animated bitmap test below run; success or any other status is
	// returned as it is.
	status_t status = IdentifyBitmapStream(inSource, inputFormats[kBitsRow], outInfo);
	// An animated bitmap stream, which this add-on writes as a GIF: named by
	// its published row unless a bitmap is asked for, which it cannot give.
	if (status == B_NO_TRANSLATOR && outType != B_TRANSLATOR_BITMAP && IsKmedStream(inSource)) {
		FillTranslatorInfo(outInfo, inputFormats[kKmedRow]);
		return B_OK;
	}
	return status;
}

// Picks the converter from the pair of types alone, without identifying the source again. Pairs
// with no converter, such as GIF to GIF or kmed to kmed, end in B_NO_TRANSLATOR.
status_t RouteTranslation(BPositionIO* inSource, uint32 inType, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	if (outType == GIF_TYPE) {
		if (inType != B_TRANSLATOR_BITMAP && inType != KMED_TYPE)
			return B_NO_TRANSLATOR;
		status_t status = inType == B_TRANSLATOR_BITMAP
			? BitmapToGif(inSource, outDestination, ioExtension)
			: KmedToGif(inSource, outDestination, ioExtension);
		// The Best palette's quantizer is opened on first use; a system
		// without it fails that palette alone, and says why when asked.
		bool wanted = false;
		// B_ENTRY_NOT_FOUND alone does not prove that the quantizer is missing, so the library is
		// checked as well. The message only explains the failure; the status is returned
		// unchanged.
		if (status == B_ENTRY_NOT_FOUND && ImageQuant() == nullptr && ioExtension != nullptr
			&& ioExtension->FindBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, &wanted) == B_OK && wanted) {
			// AddString appends to the values already under a name, so the old text is removed
			// first and a reader of the first value gets this one.
			ioExtension->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
			ioExtension->AddString(B_TRANSLATOR_EXT_PROBLEM,
				"the Best palette needs libimagequant.so.0, which cannot be loaded");
		}
		return status;
	}
	if (outType == B_TRANSLATOR_BITMAP && inType == GIF_TYPE)
		return GifToBitmapWithLimits(inSource, outDestination, ioExtension);
	if (outType == KMED_TYPE && inType == GIF_TYPE) {
		// Composed frames only when the host asks for them.
		return WantsComposedFrames(ioExtension)
			? GifToComposedFrames(inSource, outDestination, ioExtension)
			: GifToAnimatedBitmapWithLimits(inSource, outDestination, ioExtension);
	}
	return B_NO_TRANSLATOR;
}

status_t MakeSettingsView(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	return MakeConfigView<ConfigView>(ioExtension, outView, outExtent);
}

status_t DescribeSettings(BMessage* ioExtension)
{
	return DescribeGifSettings(ioExtension);
}

// B_OK with the message untouched means there is no problem to report. When there is one,
// ioExtension must not be null, and the result is that of AddString.
status_t ReportSettingsProblem(BMessage* ioExtension)
{
	std::string problem = SettingsSaveProblem();
	if (problem.empty())
		return B_OK;
	ioExtension->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
	return ioExtension->AddString(B_TRANSLATOR_EXT_PROBLEM, problem.c_str());
}
