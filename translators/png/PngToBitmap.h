// PNG to bitmap stream: every colour type and bit depth, palettes with tRNS,
// grey with alpha and Adam7 interlacing, decoded with libpng into B_RGBA32
// pixels (palettes and grey expanded, 16-bit samples scaled to 8 bits, tRNS
// turned into alpha, images without alpha made opaque). No gamma or colour
// profile is applied: the samples are taken as they are stored.
#ifndef PNG_TO_BITMAP_H
#define PNG_TO_BITMAP_H

#include "DataIO.h"
#include "Message.h"

// Reads the PNG from the stream's position (its signature and IHDR checked
// as Identify checks them, the claimed size against the limits before
// anything is allocated) and writes the bitmap stream to outDestination: the
// 32-byte header, then the rows as libpng delivers them (an interlaced image
// is put together in one canvas first, the only way Adam7 can be undone).
// Returns B_OK, the stream's negative status, B_ILLEGAL_DATA for data that is
// no PNG or that libpng refuses (a file cut short among them) B_LIMIT_REACHED (over the B_TRANSLATION_MAX_PIXELS of settings, which then
// names it in B_TRANSLATION_LIMIT_EXCEEDED) or B_NO_MEMORY (too large for a
// bitmap stream). On failure, what was written stays written.
status_t ReadPNG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings);

#endif
