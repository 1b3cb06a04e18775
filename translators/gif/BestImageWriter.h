// One bitmap written as a GIF with the "Best" palette: the whole image is
// read, the transparency mode picks the transparent pixels, BestQuantizer
// fits the colour table and maps the pixels, and the file gets that table
// (2 ... 256 entries) as its global colour table. A graphic control block
// names the transparent entry whenever the transparency mode is not 0, as for
// the other palettes; interlacing as the settings say.
#ifndef BEST_IMAGE_WRITER_H
#define BEST_IMAGE_WRITER_H

#include "BitmapHeader.h"
#include "DataIO.h"
#include "GifExtraSettings.h"
#include "GifSettings.h"
#include "GifWriter.h"

struct GifWriteResult {
	status_t status = B_OK;  // a status named by the failing step
	bool giflibFailed = false;  // a giflib operation failed: the writer's error decides
};

// source stands at the first pixel row. Nothing is written when a row read
// fails or memory cannot be had (the caller's close writes the trailer).
GifWriteResult WriteBestImage(GifWriter& writer, const GifSettings& settings,
	const GifExtraSettings& extra, BPositionIO* source, const BitmapExtent& extent,
	uint32 rowBytes);

// A colour table for giflib: the entries and their count, a power of two.
ColorMapObject ColorTableOf(std::vector<GifColorType>& colors);

#endif
