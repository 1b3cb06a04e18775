// Pictures, peers and bitmap streams for the JPEG add-on's tests: a
// photograph-like picture made here, djpeg, cjpeg and ImageMagick run on
// files, their PPM and PGM output read back, and the bitmap streams the
// add-ons write.
#ifndef JPEG_TEST_SUPPORT_H
#define JPEG_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// A width x height picture as RGB samples: smooth gradients with fine
// texture and hard edges, so every subsampling and quality shows.
std::vector<uint8> MakePhotoRgb(uint32 width, uint32 height);

// A binary PPM (P6) of RGB samples.
std::vector<uint8> MakePpm(uint32 width, uint32 height, const std::vector<uint8>& rgb);

// A PPM (P6) or PGM (P5) of maxval 255 read into RGB samples (grey
// repeated); ok false for anything else.
struct PnmImage {
	bool ok = false;
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint8> rgb;
};
PnmImage ReadPnm(const std::vector<uint8>& bytes);

// A bitmap stream's size and its pixels as RGB and as alpha; ok false when
// the header is not one the add-ons write.
struct BitmapImage {
	bool ok = false;
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint8> rgb;
	std::vector<uint8> alpha;
};
BitmapImage ReadBitmap(const std::vector<uint8>& bytes);

// The bitmap stream (B_RGBA32) of RGBA samples.
std::vector<uint8> MakeBitmapOfRgba(uint32 width, uint32 height, const std::vector<uint8>& rgba);

// Runs a shell command; true when it exited 0.
bool RunCommand(const std::string& command);

// A shell-quoted word.
std::string Quoted(const std::string& text);

// An APP1 EXIF block holding orientation (tag 0x0112, a SHORT) in a
// little-endian TIFF structure, put just after a JPEG's start-of-image.
std::vector<uint8> WithOrientation(const std::vector<uint8>& jpeg, uint16 orientation);

#endif
