/*
 * Decodes WebP either into one bitmap or into a stream of composed frames. Both entry points load
 * the whole file into memory and check it against the limits through OpenWebp, then decode at
 * least the first picture before writing any output. The animation decoder and the demuxer keep
 * pointers into the loaded file, so that vector must stay alive and unchanged while they exist.
 * The canvas they compose belongs to the decoder and is overwritten by the next
 * WebPAnimDecoderGetNext.
 */
#include "WebpToBitmap.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>

#include "AnimatedBitmapFormat.h"
#include "AnimationDetails.h"
#include "BitmapHeader.h"
#include "WebpImageInfo.h"
#include "WebpInput.h"
#include "WebpSettingsTable.h"

namespace {

struct AnimDecoderDeleter {
	void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoder = std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter>;

struct DemuxDeleter {
	void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// The file read, parsed and checked against the limits.
status_t OpenWebp(BPositionIO* source, BMessage* settings, std::vector<uint8>* file,
	WebpImageInfo* info)
{
	status_t status = ReadWebpFile(source, file);
	// The conversion has already been routed here, so input that is not WebP is bad data, not a
	// reason to look for another translator.
	if (status == B_NO_TRANSLATOR)
		return B_ILLEGAL_DATA;
	if (status != B_OK)
		return status;
	if (status = ReadWebpImageInfo(*file, settings, info); status != B_OK)
		return status;
	return CheckWebpLimits(*info, settings);
}

AnimDecoder MakeAnimDecoder(const std::vector<uint8>& file)
{
	WebPAnimDecoderOptions options;
	// Init fails when the linked library's ABI does not match the headers; callers turn the null
	// into B_ILLEGAL_DATA.
	if (!WebPAnimDecoderOptionsInit(&options))
		return nullptr;
	options.color_mode = MODE_BGRA;
	options.use_threads = 0;
	WebPData data{file.data(), file.size()};
	return AnimDecoder(WebPAnimDecoderNew(&data, &options));
}

status_t WriteAll(BPositionIO* destination, const void* bytes, size_t size)
{
	ssize_t written = destination->Write(bytes, size);
	if (written < 0)
		return status_t(written);
	// A short write is not retried: 1000 of 4096 bytes taken gives B_DEVICE_FULL.
	return size_t(written) == size ? B_OK : B_DEVICE_FULL;
}

// The rectangles, durations and disposal of the frames as stored, for a host
// that asked for composed frames.
AnimationDetails StoredFrameDetails(const std::vector<uint8>& file, const WebpImageInfo& info)
{
	AnimationDetails details;
	details.loop = KitLoopFromWebp(info.loop);
	if (!info.animated)
		details.loop = kNoLoopBlock;
	WebPData data{file.data(), file.size()};
	std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
	WebPIterator frame;
	// Frame numbers start at 1. If the file cannot be demuxed, the details carry the loop count
	// and no frames.
	if (demux == nullptr || !WebPDemuxGetFrame(demux.get(), 1, &frame))
		return details;
	do {
		FrameDetails stored;
		// Rounds milliseconds to the nearest hundredth: 44 gives 4, 45 gives 5. Negative durations
		// count as 0, and the cap keeps the value within 16 bits.
		uint32 hundredths = (uint32(frame.duration > 0 ? frame.duration : 0) + 5) / 10;
		stored.delay = uint16(hundredths > 65535 ? 65535 : hundredths);
		stored.disposal = frame.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND ? 2 : 1;
		stored.left = uint32(frame.x_offset);
		stored.top = uint32(frame.y_offset);
		stored.width = uint32(frame.width);
		stored.height = uint32(frame.height);
		details.frames.push_back(stored);
	} while (WebPDemuxNextFrame(&frame));
	WebPDemuxReleaseIterator(&frame);
	return details;
}

}  // namespace

status_t WebpToBitmap(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings)
{
	std::vector<uint8> file;
	WebpImageInfo info;
	if (status_t status = OpenWebp(inSource, settings, &file, &info); status != B_OK)
		return status;
	const size_t rowBytes = size_t(info.width) * 4;
	const size_t size = rowBytes * info.height;
	BitmapHeader header = MakeBitmapHeader(info.width, info.height);

	if (info.animated) {
		// libwebp's plain decoding call refuses animations, so the first frame has to come from
		// the animation decoder.
		AnimDecoder decoder = MakeAnimDecoder(file);
		uint8* canvas = nullptr;
		int timestamp = 0;
		if (decoder == nullptr || !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
			return B_ILLEGAL_DATA;
		if (status_t status = WriteBitmapHeader(outDestination, header); status != B_OK)
			return status;
		return WriteAll(outDestination, canvas, size);
	}

	std::unique_ptr<uint8[]> pixels(new (std::nothrow) uint8[size]);
	if (pixels == nullptr)
		return B_NO_MEMORY;
	if (WebPDecodeBGRAInto(file.data(), file.size(), pixels.get(), size, int(rowBytes)) == nullptr)
		return B_ILLEGAL_DATA;
	if (status_t status = WriteBitmapHeader(outDestination, header); status != B_OK)
		return status;
	return WriteAll(outDestination, pixels.get(), size);
}

status_t WebpToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* settings)
{
	std::vector<uint8> file;
	WebpImageInfo info;
	if (status_t status = OpenWebp(inSource, settings, &file, &info); status != B_OK)
		return status;
	AnimDecoder decoder = MakeAnimDecoder(file);
	if (decoder == nullptr)
		return B_ILLEGAL_DATA;
	WebPAnimInfo animation;
	// The stream header announces info.frames before the later frames are decoded, so a decoder
	// that counts differently is refused here.
	if (!WebPAnimDecoderGetInfo(decoder.get(), &animation) || animation.frame_count != info.frames)
		return B_ILLEGAL_DATA;
	const size_t size = size_t(info.width) * 4 * info.height;

	// The first frame is decoded before anything is written: a file whose
	// image data is unreadable leaves nothing.
	uint8* canvas = nullptr;
	int timestamp = 0;
	if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
		return B_ILLEGAL_DATA;
	uint8 headerBytes[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(info.width, info.height, 0, info.frames), headerBytes);
	if (status_t status = WriteAll(outDestination, headerBytes, sizeof(headerBytes));
		status != B_OK)
		return status;
	const BitmapHeader frameHeader = MakeBitmapHeader(info.width, info.height);
	// Each time is rounded from the running end, not summed from rounded durations, so errors do
	// not pile up: three 33 ms frames end at 3, 7 and 10. Frame 0 is already in canvas, hence no
	// decoding on the first pass.
	for (uint32 frame = 0; frame < info.frames; frame++) {
		if (frame > 0 && !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
			return B_ILLEGAL_DATA;
		// libwebp gives each frame's end in milliseconds; a still image
		// ends at 0.
		uint32 time = info.animated && timestamp > 0 ? (uint32(timestamp) + 5) / 10 : 0;
		uint8 chunk[kKmedFrameChunkSize];
		EncodeKmedFrameChunk(MakeKmedFrameChunk(time), chunk);
		status_t status = WriteAll(outDestination, chunk, sizeof(chunk));
		if (status == B_OK)
			status = WriteBitmapHeader(outDestination, frameHeader);
		if (status == B_OK)
			status = WriteAll(outDestination, canvas, size);
		if (status != B_OK)
			return status;
	}
	// Reached only once every frame is written, so a failed translation adds no animation details
	// to settings.
	if (WantsComposedFrames(settings))
		AddAnimationDetails(settings, StoredFrameDetails(file, info));
	return B_OK;
}
