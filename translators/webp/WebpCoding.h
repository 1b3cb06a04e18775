// How a picture is coded: the "lossless" setting's auto choice (lossless for
// a picture of at most 256 colours, every fully transparent pixel counted as
// one colour, as lossless WebP codes such a picture through a palette) and
// libwebp's encoder configuration from the settings.
#ifndef WEBP_CODING_H
#define WEBP_CODING_H

#include <webp/encode.h>

#include "SupportDefs.h"
#include "WebpSettingsTable.h"

// Whether the BGRA pixels (width x height, rowBytes apart) hold at most 256
// colours; stops counting at the 257th.
bool HasFewColors(const uint8* pixels, uint32 width, uint32 height, size_t rowBytes);

// Whether a picture is coded lossless under settings: the "lossless" setting,
// or for auto whether the picture has few colours (asked only then).
template<typename FewColors>
bool CodesLossless(const WebpSettings& settings, FewColors&& fewColors)
{
	if (settings.lossless == kLosslessAuto)
		return fewColors();
	return settings.lossless == kLossless;
}

// libwebp's configuration for one picture: lossless or lossy at the
// settings' quality and method. False when libwebp refuses it.
bool MakeWebpConfig(const WebpSettings& settings, bool lossless, WebPConfig* config);

// Wraps the BGRA pixels as a picture without copying them (on a
// little-endian machine they are the ARGB words libwebp takes); the picture
// must not outlive them, and WebPPictureFree leaves them alone.
void WrapPixels(uint8* pixels, uint32 width, uint32 height, WebPPicture* picture);

// A picture whose libwebp buffers (the YUV planes lossy coding makes) are
// freed with it; wrapped pixels stay the caller's.
class WrappedPicture {
public:
	WrappedPicture(uint8* pixels, uint32 width, uint32 height)
	{
		WrapPixels(pixels, width, height, &fPicture);
	}
	~WrappedPicture() { WebPPictureFree(&fPicture); }
	WrappedPicture(const WrappedPicture&) = delete;
	WrappedPicture& operator=(const WrappedPicture&) = delete;

	WebPPicture* Get() { return &fPicture; }

private:
	WebPPicture fPicture;
};

// libwebp's in-memory output, freed with its owner.
class CodedBytes {
public:
	CodedBytes() { WebPMemoryWriterInit(&fWriter); }
	~CodedBytes() { WebPMemoryWriterClear(&fWriter); }
	CodedBytes(const CodedBytes&) = delete;
	CodedBytes& operator=(const CodedBytes&) = delete;

	// Makes the picture write here.
	void Attach(WebPPicture* picture)
	{
		picture->writer = WebPMemoryWrite;
		picture->custom_ptr = &fWriter;
	}
	const uint8* Data() const { return fWriter.mem; }
	size_t Size() const { return fWriter.size; }

private:
	WebPMemoryWriter fWriter;
};

#endif
