// The libwebp, libwebpdemux and libwebpmux functions the WebP add-on calls,
// each opening its library on first use (see LazyLibrary.h). Compiled into
// the module alone: the core, which tests and fuzzers link, calls the
// libraries directly.
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "LazyLibrary.h"

namespace {

// The number in each file name is the library's binary interface version, so a build with another
// interface number is not picked up by these names.
LazyLibrary gWebp("libwebp.so.7");
// Besides the demuxer, this library holds the WebPAnimDecoder functions.
LazyLibrary gWebpDemux("libwebpdemux.so.2");
// The WebPAnimEncoder functions live here, while the configuration and picture functions they are
// used with come from libwebp.
LazyLibrary gWebpMux("libwebpmux.so.3");

}  // namespace

// Each entry names the library, the return type, the function, its parameters and the arguments
// passed on. The types must agree with the libwebp headers included above, and the library must be
// the one that exports the function. Names ending in Internal are there because the public calls
// are inline functions in those headers: WebPDemux, for instance, calls WebPDemuxInternal and adds
// the interface version as last argument. WebPConfigInit, WebPPictureInit and WebPAnimEncoderNew
// work the same way, so the entry has to be for the inner name.
LAZY_LIBRARY_ENTRY(gWebpDemux, void, WebPAnimDecoderDelete, (WebPAnimDecoder * a), (a))
LAZY_LIBRARY_ENTRY(gWebpDemux, int, WebPAnimDecoderGetInfo,
	(const WebPAnimDecoder* a, WebPAnimInfo* b), (a, b))
LAZY_LIBRARY_ENTRY(gWebpDemux, int, WebPAnimDecoderGetNext,
	(WebPAnimDecoder * a, uint8_t** b, int* c), (a, b, c))
LAZY_LIBRARY_ENTRY(gWebpDemux, WebPAnimDecoder*, WebPAnimDecoderNewInternal,
	(const WebPData* a, const WebPAnimDecoderOptions* b, int c), (a, b, c))
LAZY_LIBRARY_ENTRY(gWebpDemux, int, WebPAnimDecoderOptionsInitInternal,
	(WebPAnimDecoderOptions * a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gWebpMux, int, WebPAnimEncoderAdd,
	(WebPAnimEncoder * a, struct WebPPicture* b, int c, const struct WebPConfig* d), (a, b, c, d))
LAZY_LIBRARY_ENTRY(gWebpMux, int, WebPAnimEncoderAssemble, (WebPAnimEncoder * a, WebPData* b),
	(a, b))
LAZY_LIBRARY_ENTRY(gWebpMux, void, WebPAnimEncoderDelete, (WebPAnimEncoder * a), (a))
LAZY_LIBRARY_ENTRY(gWebpMux, WebPAnimEncoder*, WebPAnimEncoderNewInternal,
	(int a, int b, const WebPAnimEncoderOptions* c, int d), (a, b, c, d))
LAZY_LIBRARY_ENTRY(gWebpMux, int, WebPAnimEncoderOptionsInitInternal,
	(WebPAnimEncoderOptions * a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gWebp, int, WebPConfigInitInternal,
	(WebPConfig * a, WebPPreset b, float c, int d), (a, b, c, d))
LAZY_LIBRARY_ENTRY(gWebp, uint8_t*, WebPDecodeBGRAInto,
	(const uint8_t* a, size_t b, uint8_t* c, size_t d, int e), (a, b, c, d, e))
LAZY_LIBRARY_ENTRY(gWebpDemux, void, WebPDemuxDelete, (WebPDemuxer * a), (a))
LAZY_LIBRARY_ENTRY(gWebpDemux, int, WebPDemuxGetFrame,
	(const WebPDemuxer* a, int b, WebPIterator* c), (a, b, c))
LAZY_LIBRARY_ENTRY(gWebpDemux, uint32_t, WebPDemuxGetI, (const WebPDemuxer* a, WebPFormatFeature b),
	(a, b))
LAZY_LIBRARY_ENTRY(gWebpDemux, WebPDemuxer*, WebPDemuxInternal,
	(const WebPData* a, int b, WebPDemuxState* c, int d), (a, b, c, d))
LAZY_LIBRARY_ENTRY(gWebpDemux, int, WebPDemuxNextFrame, (WebPIterator * a), (a))
LAZY_LIBRARY_ENTRY(gWebpDemux, void, WebPDemuxReleaseIterator, (WebPIterator * a), (a))
LAZY_LIBRARY_ENTRY(gWebp, int, WebPEncode, (const WebPConfig* a, WebPPicture* b), (a, b))
LAZY_LIBRARY_ENTRY(gWebp, void, WebPFree, (void* a), (a))
LAZY_LIBRARY_ENTRY(gWebp, int, WebPMemoryWrite, (const uint8_t* a, size_t b, const WebPPicture* c),
	(a, b, c))
LAZY_LIBRARY_ENTRY(gWebp, void, WebPMemoryWriterClear, (WebPMemoryWriter * a), (a))
LAZY_LIBRARY_ENTRY(gWebp, void, WebPMemoryWriterInit, (WebPMemoryWriter * a), (a))
LAZY_LIBRARY_ENTRY(gWebp, void, WebPPictureFree, (WebPPicture * a), (a))
LAZY_LIBRARY_ENTRY(gWebp, int, WebPPictureInitInternal, (WebPPicture * a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gWebp, int, WebPValidateConfig, (const WebPConfig* a), (a))
