// One frame of an animated PNG to pixels: the frame's zlib data put into a
// PNG of its own (the file's IHDR with the frame's size, its PLTE and tRNS,
// one IDAT) and decoded by libpng with the transformations of the still
// decoder (PngToBitmap.h): blue, green, red, alpha bytes, palettes and grey
// expanded, 16-bit samples scaled to 8, tRNS as alpha, no gamma.
#ifndef APNG_FRAME_DECODER_H
#define APNG_FRAME_DECODER_H

#include <vector>

#include "ApngFile.h"

// *pixels becomes 4 x width x height bytes of the frame. B_OK, B_ILLEGAL_DATA
// when libpng refuses the data (damaged, too short), B_NO_MEMORY.
status_t DecodeApngFrame(const ApngFile& file, const ApngFrame& frame, std::vector<uint8>* pixels);

#endif
