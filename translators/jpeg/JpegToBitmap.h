// JPEG to bitmap stream with libjpeg-turbo: baseline and progressive files,
// grey, YCbCr, RGB, CMYK and YCCK, with restart markers, decoded as djpeg
// decodes them (the accurate integer IDCT, smooth upsampling) into B_RGBA32
// pixels, opaque. CMYK and YCCK come out of libjpeg as CMYK and are turned
// into RGB as djpeg and ImageMagick do: the inks are taken as stored
// inverted, Adobe's way (255 for no ink), so R = C x K / 255 rounded, with
// or without Adobe's marker (a file without it, such as gdk-pixbuf's
// premature-end.jpg, is read the same by both).
//
// The EXIF orientation is applied unless the settings say "keep": a file
// stored mirrored or on its side comes out upright (orientations 3 to 8 put
// the whole image together first, 2 mirrors row by row).
//
// A file cut short decodes as far as its data goes, as libjpeg's tools do:
// the rows libjpeg could not read are filled in. That, and any damage
// libjpeg read past (it tells with a warning), is what the "damaged" setting
// decides: warn (a warning and B_TRANSLATOR_EXT_INCOMPLETE), accept (the
// warning only) or refuse (B_ILLEGAL_DATA).
#ifndef JPEG_TO_BITMAP_H
#define JPEG_TO_BITMAP_H

#include "DataIO.h"
#include "Message.h"

// Reads the JPEG from the stream's position and writes the bitmap stream to
// outDestination. The claimed size is checked against the limits before
// anything is allocated for the image, and libjpeg's memory is bounded by it
// (JpegMemoryBound). Returns B_OK; the stream's negative status;
// B_ILLEGAL_DATA for data that is no JPEG, that libjpeg refuses, or that is
// damaged when the settings refuse that; B_LIMIT_REACHED (over the
// B_TRANSLATION_MAX_PIXELS of settings, which then names it in
// B_TRANSLATION_LIMIT_EXCEEDED); B_NO_MEMORY (too large for a bitmap stream,
// or for memory). On failure, what was written stays written.
status_t ReadJPEG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings);

#endif
