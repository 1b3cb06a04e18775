/*
 * Checks a still bitmap's header, lays the bitmap out in a spool as a 'kmed' stream of one frame,
 * and lets KmedToApng do the conversion. The order in the spool is fixed: stream header with the
 * bitmap's extent, frame chunk, then the bitmap.
 */
#include "BitmapToApng.h"

#include "AnimatedBitmapFormat.h"
#include "BitmapHeader.h"
#include "KmedToApng.h"
#include "PassThrough.h"
#include "SpoolIO.h"
#include "TranslatorExtensions.h"

status_t BitmapToApng(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension)
{
	BitmapHeader header;
	ssize_t got = ReadBitmapHeader(inSource, &header);
	if (got < 0)
		return status_t(got);
	BitmapExtent extent;
	if (size_t(got) != kBitmapHeaderSize || CheckBitmapHeader(header, &extent) != B_OK)
		return B_ILLEGAL_DATA;

	// The stream of one frame: its header, the frame's chunk, the bitmap as
	// it stands (KmedToApng checks its pixels as it reads them).
	BSpoolIO frames;
	uint8 bytes[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(extent.width, extent.height, 0, 1), bytes);
	if (frames.Write(bytes, sizeof(bytes)) != ssize_t(sizeof(bytes)))
		return B_NO_MEMORY;
	uint8 chunk[kKmedFrameChunkSize];
	EncodeKmedFrameChunk(MakeKmedFrameChunk(0), chunk);
	if (frames.Write(chunk, sizeof(chunk)) != ssize_t(sizeof(chunk)))
		return B_NO_MEMORY;
	// The copy includes the bitmap's own header, so it has to start at 0 wherever the header check
	// left the stream.
	if (off_t position = inSource->Seek(0, SEEK_SET); position != 0)
		return position < 0 ? status_t(position) : B_ERROR;
	if (status_t status = CopyStream(inSource, &frames); status != B_OK)
		return status;

	// The composed flag is forced to true for this one call, and the caller's value, or its
	// absence, is restored whatever the status. Removing the name first matters because AddBool
	// appends to an existing name instead of replacing its value.
	BMessage local;
	BMessage* settings = ioExtension != nullptr ? ioExtension : &local;
	bool wasComposed = false;
	bool hadComposed = settings->FindBool(B_TRANSLATOR_EXT_COMPOSED, &wasComposed) == B_OK;
	settings->RemoveName(B_TRANSLATOR_EXT_COMPOSED);
	settings->AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	frames.Seek(0, SEEK_SET);
	status_t status = KmedToApng(&frames, outDestination, settings);
	settings->RemoveName(B_TRANSLATOR_EXT_COMPOSED);
	if (hadComposed)
		settings->AddBool(B_TRANSLATOR_EXT_COMPOSED, wasComposed);
	return status;
}
