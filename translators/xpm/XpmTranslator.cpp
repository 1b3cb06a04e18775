// The exported face of the XPM add-on: published tables, Identify with its
// diagnostics, and Translate routing.
#include <cstdio>
#include <cstring>

#include "AddOnNotice.h"
#include "AddOnRoutines.h"
#include "BitmapHeader.h"
#include "ConfigFrame.h"
#include "ConfigView.h"
#include "DebugSwitch.h"
#include "ExtensionRequest.h"
#include "FormatRecords.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"
#include "XpmDetails.h"
#include "XpmFormats.h"
#include "XpmReader.h"
#include "XpmSettingsTable.h"
#include "XpmWriter.h"

// ReadXPM tests this same switch, so one setting governs the diagnostics of identifying and of
// reading.
DebugSwitch gDebugSwitch("XPM_DEBUG");

const char translatorName[] = "XPM Translator";
const char translatorInfo[] = "XPM Translator Version 1.0 " ADD_ON_MAKERS_NOTICE;
const int32 translatorVersion = 100;

// The order of rows is fixed by kXpmRow and kBitsRow, which IdentifyStream uses as indexes; the
// zeroed record ends the list.
const translation_format inputFormats[] = {
	MakeFormat(XPM_TYPE, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/x-xpm", "XPM image"),
	kBitsInputFormat,
	translation_format{},
};

const translation_format outputFormats[] = {
	MakeFormat(XPM_TYPE, B_TRANSLATOR_BITMAP, 0.5f, 0.4f, "image/x-xpm", "XPM image"),
	kBitsOutputFormat,
	translation_format{},
};

namespace {

// The diagnostic lines of the bitmap-stream test, and the details of an
// accepted bitmap for a host that asked for them.
class XpmBitmapTestObserver : public BitmapTestObserver {
public:
	// details is null when the host did not ask for them. Otherwise it is the host's own message,
	// borrowed for the call and not deleted here.
	explicit XpmBitmapTestObserver(BMessage* details) :
		fDetails(details)
	{
	}

	void HeaderAccepted(const BitmapHeader& header) override
	{
		// Identified is not handed the header, so it is kept here for the width and height
		// reported there.
		fHeader = header;
		if (gDebugSwitch.IsOn())
			printf("XPM Translator - we'll export\n");
	}

	void ColorSpaceRefused(uint32 colorSpace) override
	{
		if (gDebugSwitch.IsOn())
			printf("XPM Translator - unacceptable color space: %d\n", int(colorSpace));
	}

	void Identified(const translator_info&) override
	{
		if (gDebugSwitch.IsOn())
			printf("XPM Translator - ready to export\n");
		BitmapExtent extent;
		// The extent comes from checking the header again; if that check fails, the details are
		// left out and the identification is not affected.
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
	bool debug = gDebugSwitch.IsOn();
	if (debug)
		printf("XPM Translator - Trying to ID\n");

	// Type 0 passes as no particular wish. This test precedes the null checks, so an unsupported
	// type gives B_NO_TRANSLATOR even with a null source.
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != XPM_TYPE) {
		if (debug) {
			// The code's bytes as they lie in memory: reversed on this host.
			printf("XPM Translator - %.4s requested; can't\n",
				reinterpret_cast<const char*>(&outType));
		}
		return B_NO_TRANSLATOR;
	}
	if (inSource == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;

	// Only a host that asks for details sees the stream's position asked.
	BMessage* details
		= IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_DETAILS) ? ioExtension : nullptr;
	// Taken before the signature is read, since that read moves the stream and AddXpmDetails has
	// to seek back to the image's first byte.
	off_t start = details != nullptr ? inSource->Position() : -1;

	char signature[kXpmSignatureLength];
	ssize_t count = inSource->Read(signature, sizeof(signature));
	if (count < 0)
		return status_t(count);
	// A stream shorter than the 9 signature bytes, say 5, is no error: it goes on to the bitmap
	// test like any other mismatch.
	if (count == ssize_t(sizeof(signature))) {
		if (memcmp(signature, kXpmHeader, kXpmSignatureLength) == 0) {
			if (debug)
				printf("XPM Translator - It's an XPM.\n");
			// The signature alone decides. AddXpmDetails returns no status, so an XPM with a
			// broken values line is still identified, just without details.
			FillTranslatorInfo(outInfo, inputFormats[kXpmRow]);
			if (details != nullptr)
				AddXpmDetails(inSource, start, details);
			return B_OK;
		}
		if (debug)
			printf("XPM Translator - not a XPM\n");
	}

	XpmBitmapTestObserver observer(details);
	return IdentifyBitmapStream(inSource, inputFormats[kBitsRow], outInfo, &observer);
}

status_t RouteTranslation(BPositionIO* inSource, uint32 inType, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	// Both types must match exactly: XPM to XPM, bitmap to bitmap and a type of 0 on either side
	// all end in B_NO_TRANSLATOR, with neither stream touched.
	if (outType == XPM_TYPE)
		return inType == B_TRANSLATOR_BITMAP ? WriteXPM(inSource, outDestination, ioExtension)
											 : B_NO_TRANSLATOR;
	if (outType == B_TRANSLATOR_BITMAP && inType == XPM_TYPE)
		return ReadXPM(inSource, outDestination, ioExtension);
	return B_NO_TRANSLATOR;
}

status_t MakeSettingsView(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	return MakeConfigView<ConfigView>(ioExtension, outView, outExtent);
}

status_t DescribeSettings(BMessage* ioExtension)
{
	// A setting added as a row of the table reaches this call without a change here.
	return DescribeTable(XpmSettingsTable(), ioExtension);
}

status_t ReportSettingsProblem(BMessage*)
{
	// The XPM add-on keeps its settings in memory only: no save can fail.
	return B_OK;
}
