// Reading the pixels of a bitmap stream's rows into a BGRA buffer held whole
// for libwebp, and writing a coded file.
#ifndef WEBP_PICTURE_H
#define WEBP_PICTURE_H

#include <vector>

#include "DataIO.h"
#include "SupportDefs.h"

// WebP's largest side.
constexpr uint32 kMaxWebpSide = 16383;

// Reads height rows of width pixels, rowBytes apart, from the stream's
// position into *pixels (4 x width bytes a row, no gap); with opaque every
// alpha byte is made 255. The buffer grows a row at a time as rows come.
// B_OK, the stream's status, B_ILLEGAL_DATA for rows cut short, or
// B_NO_MEMORY.
status_t ReadBitmapRows(BPositionIO* source, uint32 width, uint32 height, uint32 rowBytes,
	bool opaque, std::vector<uint8>* pixels);

// Hands the coded file to one Write: B_OK, the Write's negative status, or
// B_DEVICE_FULL when it took only part.
status_t WriteCodedFile(BPositionIO* destination, const uint8* bytes, size_t size);

#endif
