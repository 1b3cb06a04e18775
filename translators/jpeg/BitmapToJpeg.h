// Bitmap stream to JPEG with libjpeg-turbo, made as cjpeg makes it with the
// same options: JFIF, the accurate integer DCT, libjpeg's standard Huffman
// tables for a sequential file (libjpeg optimizes them for a progressive
// one), at the settings' quality (1 to 100, default 90), chroma subsampled
// 4:2:0 unless 4:4:4 is asked for, progressive on request. JPEG holds no
// alpha: a B_RGBA32 pixel that is not opaque is composed onto the settings'
// background colour (white by default), and the output says so in a
// warning. B_RGB32's fourth byte is ignored.
#ifndef BITMAP_TO_JPEG_H
#define BITMAP_TO_JPEG_H

#include "DataIO.h"
#include "Message.h"

// Reads the bitmap stream from position 0 a row at a time and writes a
// JPEG to outDestination. Returns B_OK; the stream's negative status;
// B_NO_TRANSLATOR for a stream that is no bitmap of those colour spaces;
// B_ILLEGAL_DATA for inconsistent bounds or sizes or pixel data that ends
// early; B_BAD_VALUE for a quality outside 1..100; B_LIMIT_REACHED (over
// B_TRANSLATION_MAX_PIXELS, named in B_TRANSLATION_LIMIT_EXCEEDED), or
// B_ILLEGAL_DATA for a side over JPEG's 65500; B_DEVICE_FULL when the output
// takes only part of a write. On failure, what was written stays written.
status_t WriteJPEG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings);

#endif
