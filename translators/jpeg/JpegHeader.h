// What a JPEG stream tells before its image data: the start-of-image check
// that Identify makes before libjpeg is asked, the header libjpeg reads (up
// to the first scan), the orientation its EXIF block gives, the limits
// checks on the claimed size, and the identification details.
#ifndef JPEG_HEADER_H
#define JPEG_HEADER_H

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "DataIO.h"
#include "Message.h"

// Reads 2 bytes at the stream's position. B_OK when they are the
// start-of-image marker, B_NO_TRANSLATOR when they are not (or fewer came),
// or the stream's negative status.
status_t ReadJpegSignature(BPositionIO* source);

// The orientation (1 to 8) of the EXIF block among the APP1 markers libjpeg
// saved while reading the header, 1 when there is none.
int32 StoredOrientation(j_decompress_ptr cinfo);

// The claimed size against what a translation can make: at most
// B_TRANSLATION_MAX_PIXELS of settings (when set; the key is then added as
// B_TRANSLATION_LIMIT_EXCEEDED) and 4 x width x height within the 32 bits of
// a bitmap stream's dataSize. B_OK, B_LIMIT_REACHED or B_NO_MEMORY.
status_t CheckJpegPixelLimit(uint32 width, uint32 height, BMessage* settings);

// The most memory libjpeg may take for an image of that size: its
// progressive coefficients (at most 8 bytes a pixel for four full-size
// components), row buffers and tables. A file that claims more fails with
// libjpeg's out-of-memory error rather than being served.
long JpegMemoryBound(uint32 width, uint32 height);

// "4:2:0", "4:2:2", "4:4:4", "4:4:0", "4:1:1" for a three-component image
// whose second and third components are sampled alike; otherwise the
// factors of each component, "2x2,1x1,1x1,2x2". Empty for one component.
void SubsamplingText(j_decompress_ptr cinfo, char* text, size_t size);

// Adds the details of a JPEG whose header libjpeg has read: size as stored,
// components, colour space, bit depth, subsampling, progressive, the EXIF
// orientation, one frame. With wholeHeader false libjpeg stopped at the
// first scan, before it chose the colour space (a JPEG of 12-bit samples,
// see StoppedOnSamplePrecision): the colour space is left out.
void AddJpegDetails(j_decompress_ptr cinfo, BMessage* message, bool wholeHeader = true);

#endif
