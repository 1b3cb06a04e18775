// The exported face of the XPM add-on: published tables, Identify with its
// diagnostics, and Translate routing.
#include <cstdio>
#include <cstring>

#include "AddOnNotice.h"
#include "BitmapHeader.h"
#include "ConfigFrame.h"
#include "ConfigView.h"
#include "DebugSwitch.h"
#include "FormatRecords.h"
#include "PassThrough.h"
#include "TranslatorAddOn.h"
#include "XpmFormats.h"
#include "XpmReader.h"
#include "XpmWriter.h"

DebugSwitch gDebugSwitch("XPM_DEBUG");

const char translatorName[] = "XPM Translator";
const char translatorInfo[] = "XPM Translator Version 1.0 " ADD_ON_MAKERS_NOTICE;
const int32 translatorVersion = 100;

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

// The diagnostic lines of the bitmap-stream test.
class XpmBitmapTestObserver : public BitmapTestObserver {
public:
	void HeaderAccepted(const BitmapHeader&) override
	{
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
	}
};

}  // namespace

status_t Identify(BPositionIO* inSource, const translation_format*, BMessage*,
	translator_info* outInfo, uint32 outType)
{
	gDebugSwitch.Update();
	bool debug = gDebugSwitch.IsOn();
	if (debug)
		printf("XPM Translator - Trying to ID\n");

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

	char signature[kXpmSignatureLength];
	ssize_t count = inSource->Read(signature, sizeof(signature));
	if (count < 0)
		return status_t(count);
	if (count == ssize_t(sizeof(signature))) {
		if (memcmp(signature, kXpmHeader, kXpmSignatureLength) == 0) {
			if (debug)
				printf("XPM Translator - It's an XPM.\n");
			FillTranslatorInfo(outInfo, inputFormats[kXpmRow]);
			return B_OK;
		}
		if (debug)
			printf("XPM Translator - not a XPM\n");
	}

	XpmBitmapTestObserver observer;
	return IdentifyBitmapStream(inSource, inputFormats[kBitsRow], outInfo, &observer);
}

status_t Translate(BPositionIO* inSource, const translator_info* inInfo, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	gDebugSwitch.Update();
	if (inSource == nullptr || inInfo == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;

	uint32 inType = inInfo->type;
	if (outType == inType)
		return CopyStream(inSource, outDestination);
	if (outType == XPM_TYPE)
		return inType == B_TRANSLATOR_BITMAP
			? WriteXPM(inSource, outDestination, ioExtension) : B_NO_TRANSLATOR;
	if (outType == B_TRANSLATOR_BITMAP && inType == XPM_TYPE)
		return ReadXPM(inSource, outDestination, ioExtension);
	return B_NO_TRANSLATOR;
}

status_t MakeConfig(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	return MakeConfigView<ConfigView>(ioExtension, outView, outExtent);
}

status_t GetConfigMessage(BMessage*)
{
	return B_OK;
}
