// The exported face of the JPEG add-on: published tables, Identify (JPEG by
// its start-of-image marker and the header libjpeg reads, else the
// bitmap-stream test), Translate routing, the settings panel and the
// settings vocabulary.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include "AddOnNotice.h"
#include "AddOnRoutines.h"
#include "BitmapDetailsObserver.h"
#include "BitmapHeader.h"
#include "BitmapToJpeg.h"
#include "ConfigFrame.h"
#include "ConfigView.h"
#include "DebugSwitch.h"
#include "ExtensionRequest.h"
#include "FormatRecords.h"
#include "JpegCallbacks.h"
#include "JpegFormats.h"
#include "JpegHeader.h"
#include "JpegSettingsTable.h"
#include "JpegToBitmap.h"
#include "JpegVersion.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

DebugSwitch gDebugSwitch("JPEG_DEBUG");

const char translatorName[] = "JPEG Translator";
const char translatorInfo[] = "JPEG Translator " JPEG_VERSION_LINE " " ADD_ON_MAKERS_NOTICE;
const int32 translatorVersion = 100;

// JPEG loses detail: its rows claim less than the lossless formats'.
const translation_format inputFormats[] = {
	MakeFormat(JPEG_TYPE, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/jpeg", "JPEG image"),
	kBitsInputFormat,
	translation_format{},
};

const translation_format outputFormats[] = {
	MakeFormat(JPEG_TYPE, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/jpeg", "JPEG image"),
	kBitsOutputFormat,
	translation_format{},
};

namespace {

struct JpegProbe {
	jpeg_decompress_struct cinfo;
	JpegError error;
	bool created = false;
};

// Reads the header up to the first scan. Holds no object with a destructor:
// libjpeg may leave it by longjmp.
status_t ReadHeader(JpegProbe* probe, JpegSource* source, BMessage* ioExtension, bool details)
{
	j_decompress_ptr cinfo = &probe->cinfo;
	if (setjmp(probe->error.jump)) {
		if (!StoppedOnSamplePrecision(probe->error))
			return JpegFailureStatus(probe->error);
		// A JPEG of 12-bit samples: its frame header was read, so it is named
		// a JPEG with what that tells, and reading it fails in words
		// (ReadJPEG).
		if (status_t status
			= CheckJpegPixelLimit(cinfo->image_width, cinfo->image_height, ioExtension);
			status != B_OK)
			return status;
		if (details)
			AddJpegDetails(cinfo, ioExtension, false);
		return B_OK;
	}
	jpeg_create_decompress(cinfo);
	probe->created = true;
	UseJpegSource(cinfo, source, source->stream, &probe->error);
	if (details)
		jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
	if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
		return B_ILLEGAL_DATA;
	// A file cut short before its first scan has no image to show.
	if (probe->error.dataEnded)
		return B_ILLEGAL_DATA;
	if (status_t status = CheckJpegPixelLimit(cinfo->image_width, cinfo->image_height, ioExtension);
		status != B_OK)
		return status;
	if (details)
		AddJpegDetails(cinfo, ioExtension);
	return B_OK;
}

status_t IdentifyJpeg(BPositionIO* inSource, off_t start, BMessage* ioExtension, bool details)
{
	if (off_t position = inSource->Seek(start, SEEK_SET); position != start)
		return position < 0 ? status_t(position) : B_ERROR;
	std::unique_ptr<JpegSource> source(new (std::nothrow) JpegSource);
	std::unique_ptr<JpegProbe> probe(new (std::nothrow) JpegProbe);
	if (source == nullptr || probe == nullptr)
		return B_NO_MEMORY;
	source->stream = inSource;
	probe->cinfo.err = UseJpegError(&probe->error);
	status_t status = ReadHeader(probe.get(), source.get(), ioExtension, details);
	if (probe->created)
		jpeg_destroy_decompress(&probe->cinfo);
	if (status != B_OK && gDebugSwitch.IsOn())
		fprintf(stderr, "JPEG Translator - the JPEG header is not sound: %s\n", probe->error.error);
	return status;
}

}  // namespace

status_t IdentifyStream(BPositionIO* inSource, BMessage* ioExtension, translator_info* outInfo,
	uint32 outType)
{
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != JPEG_TYPE)
		return B_NO_TRANSLATOR;
	if (inSource == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;

	off_t start = inSource->Position();
	if (start < 0)
		return status_t(start);
	status_t status = ReadJpegSignature(inSource);
	if (status < 0 && status != B_NO_TRANSLATOR)
		return status;
	bool details = IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_DETAILS);
	if (status == B_NO_TRANSLATOR) {
		BitmapDetailsObserver observer(details ? ioExtension : nullptr);
		return IdentifyBitmapStream(inSource, inputFormats[kBitsRow], outInfo, &observer);
	}
	if (status = IdentifyJpeg(inSource, start, ioExtension, details); status != B_OK)
		return status;
	FillTranslatorInfo(outInfo, inputFormats[kJpegRow]);
	return B_OK;
}

status_t RouteTranslation(BPositionIO* inSource, uint32 inType, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	if (outType == JPEG_TYPE && inType == B_TRANSLATOR_BITMAP)
		return WriteJPEG(inSource, outDestination, ioExtension);
	if (outType == B_TRANSLATOR_BITMAP && inType == JPEG_TYPE)
		return ReadJPEG(inSource, outDestination, ioExtension);
	return B_NO_TRANSLATOR;
}

status_t MakeSettingsView(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	return MakeConfigView<ConfigView>(ioExtension, outView, outExtent);
}

status_t DescribeSettings(BMessage* ioExtension)
{
	return DescribeTable(JpegSettingsTable(), ioExtension);
}

status_t ReportSettingsProblem(BMessage*)
{
	// The JPEG add-on keeps its settings in memory only: no save can fail.
	return B_OK;
}
