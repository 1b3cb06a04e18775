#include "WebpImageInfo.h"

#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "FrameLimit.h"
#include "PixelLimit.h"
#include "WebpSettingsTable.h"

uint32 CountWebpFrameChunks(const std::vector<uint8>& file)
{
	uint32 frames = 0;
	// The chunks follow the 12-byte RIFF header, each an 8-byte header and
	// its payload padded to an even size.
	for (size_t at = 12; file.size() >= 8 && at <= file.size() - 8;) {
		const uint8* chunk = file.data() + at;
		uint64 size = uint64(chunk[4]) | uint64(chunk[5]) << 8 | uint64(chunk[6]) << 16
			| uint64(chunk[7]) << 24;
		if (memcmp(chunk, "ANMF", 4) == 0)
			frames++;
		uint64 next = uint64(at) + 8 + size + (size & 1);
		if (next > file.size())
			break;
		at = size_t(next);
	}
	return frames;
}

status_t ReadWebpImageInfo(const std::vector<uint8>& file, BMessage* settings, WebpImageInfo* info)
{
	if (ExceedsFrameLimit(settings, CountWebpFrameChunks(file)))
		return B_LIMIT_REACHED;
	WebPData data{file.data(), file.size()};
	WebPDemuxer* demux = WebPDemux(&data);
	if (demux == nullptr)
		return B_ILLEGAL_DATA;
	info->width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
	info->height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
	uint32 flags = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS);
	info->animated = (flags & ANIMATION_FLAG) != 0;
	info->frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
	info->loop = info->animated ? WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT) : 0;
	info->alpha = (flags & ALPHA_FLAG) != 0;
	info->durationMs = 0;
	status_t status
		= info->frames > 0 && info->width > 0 && info->height > 0 ? B_OK : B_ILLEGAL_DATA;
	WebPIterator frame;
	if (status == B_OK && WebPDemuxGetFrame(demux, 1, &frame)) {
		do {
			if (info->animated)
				info->durationMs += uint64(frame.duration > 0 ? frame.duration : 0);
			info->alpha = info->alpha || frame.has_alpha;
		} while (WebPDemuxNextFrame(&frame));
		WebPDemuxReleaseIterator(&frame);
	}
	WebPDemuxDelete(demux);
	return status;
}

status_t CheckWebpLimits(const WebpImageInfo& info, BMessage* settings)
{
	if (ExceedsPixelLimit(settings, info.width, info.height)
		|| ExceedsFrameLimit(settings, info.frames))
		return B_LIMIT_REACHED;
	// A bitmap stream's dataSize holds 4 x width x height in 32 bits.
	if (uint64(info.width) * info.height * 4 > 0xFFFFFFFFull)
		return B_NO_MEMORY;
	return B_OK;
}

int32 KitLoopFromWebp(uint32 webpLoop)
{
	if (webpLoop == 0)
		return 0;
	// Played once is "no loop block"; N plays are N - 1 times again.
	return webpLoop == 1 ? kNoLoopBlock : int32(webpLoop > kMostLoops ? kMostLoops : webpLoop) - 1;
}

uint32 WebpLoopFromKit(int32 kitLoop)
{
	if (kitLoop == 0)
		return 0;
	if (kitLoop < 0)
		return 1;
	// WebP counts plays: the first play and kitLoop more, within 16 bits.
	return kitLoop >= kMostLoops ? uint32(kMostLoops) : uint32(kitLoop) + 1;
}
