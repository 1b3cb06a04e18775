// The animated bitmap stream ('kmed', B_TRANSLATOR_ANIMATED_BITMAP,
// "image/x-kovo-animated-bitmap"): a 48-byte header, then per frame a 12-byte
// 'kfrm' chunk followed by one bitmap stream (BitmapStreamFormat.h) of the
// frame's own rectangle.
//
//   header, 48 bytes:
//     offset  size  field        order  value written
//     0       4     magic        BE     'kmed' (6B 6D 65 64)
//     4       4     headerSize   BE     48
//     8       4     left         BE     0.0 (float32)
//     12      4     top          BE     0.0
//     16      4     right        BE     screen width - 1
//     20      4     bottom       BE     screen height - 1
//     24      4     rowBytes     BE     4 x screen width
//     28      4     colorSpace   BE     B_RGBA32 (0x2008)
//     32      4     background          4 bytes as they stand (the writer
//                                       puts index & 0x0F, 0, 0, 255)
//     36      4     reserved            0
//     40      4     version      LE     100 (64 00 00 00)
//     44      4     frameCount   LE     number of frames that follow
//   The last two fields are little-endian, unlike every other field of the
//   stream. There is no data size and no pixel data in the header.
//
//   'kfrm' chunk, 12 bytes, all BE:
//     0       4     magic               'kfrm' (6B 66 72 6D)
//     4       4     chunkSize           12 (the chunk alone; the bitmap that
//                                       follows is not counted)
//     8       4     time                running time up to and including
//                                       this frame, in hundredths of a second
//
// Example, a 2 x 1 screen with one frame and background index 0:
//   6B 6D 65 64, 00 00 00 30, 00 00 00 00, 00 00 00 00, 3F 80 00 00,
//   00 00 00 00, 00 00 00 08, 00 00 20 08, 00 00 00 FF, 00 00 00 00,
//   64 00 00 00, 01 00 00 00; chunk 6B 66 72 6D, 00 00 00 0C, 00 00 00 64.
#ifndef _ANIMATED_BITMAP_FORMAT_H
#define _ANIMATED_BITMAP_FORMAT_H

#include "SupportDefs.h"
#include "TranslatorFormats.h"

struct KmedHeader {
	uint32 magic = 0;
	uint32 headerSize = 0;
	float left = 0;
	float top = 0;
	float right = 0;
	float bottom = 0;
	uint32 rowBytes = 0;
	uint32 colorSpace = 0;
	uint8 background[4] = {};
	uint32 reserved = 0;
	uint32 version = 0;
	uint32 frameCount = 0;
};

struct KmedFrameChunk {
	uint32 magic = 0;
	uint32 chunkSize = 0;
	uint32 time = 0;
};

constexpr size_t kKmedHeaderSize = 48;
constexpr size_t kKmedFrameChunkSize = 12;

// The header of a width x height screen with frameCount frames; only the low
// four bits of the background index are kept.
KmedHeader MakeKmedHeader(uint32 width, uint32 height, uint8 backgroundIndex, uint32 frameCount);
// The chunk of a frame ending at the running time given.
KmedFrameChunk MakeKmedFrameChunk(uint32 time);

// Converts to and from the stored bytes; decoding takes every field as it
// stands.
void EncodeKmedHeader(const KmedHeader& header, uint8 bytes[kKmedHeaderSize]);
KmedHeader DecodeKmedHeader(const uint8 bytes[kKmedHeaderSize]);
void EncodeKmedFrameChunk(const KmedFrameChunk& chunk, uint8 bytes[kKmedFrameChunkSize]);
KmedFrameChunk DecodeKmedFrameChunk(const uint8 bytes[kKmedFrameChunkSize]);

#endif
