// What a WebP file says of itself before any pixel is decoded, from
// libwebp's demuxer: the canvas, whether it is animated and has alpha, its
// frames with their durations, and the loop count. The demuxer checks the
// chunks' layout as it goes: a frame outside the canvas, chunks cut short or
// out of order make no image.
#ifndef WEBP_IMAGE_INFO_H
#define WEBP_IMAGE_INFO_H

#include <vector>

#include "Message.h"

struct WebpImageInfo {
	uint32 width = 0;
	uint32 height = 0;
	bool animated = false;
	bool alpha = false;
	uint32 frames = 0;
	// The loop count as stored: 0 forever, else the times the animation
	// plays (a still image stores none: 0).
	uint32 loop = 0;
	uint64 durationMs = 0;  // all frames together
};

// The frames a file's top-level chunks hold (ANMF chunks, walked by their
// sizes without parsing them; 0 for a still image), as cheap as the chunk
// count: libwebp's demuxer takes time growing with the square of the frames.
uint32 CountWebpFrameChunks(const std::vector<uint8>& file);

// Parses the whole file. B_OK with *info filled, else B_ILLEGAL_DATA; first
// B_LIMIT_REACHED (the limit named) when the frame chunks alone are more
// than the host's B_TRANSLATION_MAX_FRAMES of settings (may be null), so a
// file of very many frames is refused before the demuxer works through it.
status_t ReadWebpImageInfo(const std::vector<uint8>& file, BMessage* settings, WebpImageInfo* info);

// The canvas and frame count against what a translation may make: the
// host's limits of settings (B_LIMIT_REACHED, the limit named in
// B_TRANSLATION_LIMIT_EXCEEDED) and a bitmap stream's 32-bit size
// (B_NO_MEMORY). B_OK otherwise.
status_t CheckWebpLimits(const WebpImageInfo& info, BMessage* settings);

// The loop count of the kit (0 forever, -1 played once, N played N times
// again, as the GIF add-on's "loop") from WebP's (0 forever, N plays), and
// back; both clamp to WebP's 16 bits.
int32 KitLoopFromWebp(uint32 webpLoop);
uint32 WebpLoopFromKit(int32 kitLoop);

#endif
