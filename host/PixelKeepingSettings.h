// Which --set fields leave a GIF's pixels as they are: those that choose only
// how the writer codes the same pictures (the rectangles, disposal, tables
// and LZW stream of the "optimize" setting). Every other field changes, or
// may change, what a viewer shows or how the file is laid out at the user's
// request: a palette, dithering, transparency, threshold or chromakey change
// colours; interlace, loop and delays are asked for by name, so a copy of
// the input would not give them; a lossy level or size target trades pixels
// for bytes; a key this list does not know is taken to change pixels.
//
// A GIF re-encoded to GIF with such fields alone (or with none, for
// --reencode) "changes no pixel": the host asks the writer for the images'
// exact colours (palette best, which keeps every colour of an image whose
// colours its table holds; no transparent entry for an opaque still) and
// never writes a file larger than its input (FileTranslation.cpp, _Plan).
#ifndef PIXEL_KEEPING_SETTINGS_H
#define PIXEL_KEEPING_SETTINGS_H

#include "Message.h"

// True when every field of settings (the --set fields, nothing the host adds)
// is one that leaves the pixels as they are; true for no field.
bool KeepsPixels(const BMessage& settings);

#endif
