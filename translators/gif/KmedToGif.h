// The animated bitmap stream 'kmed' to an animated GIF89a file.
//
// Each frame of the stream becomes one image of the GIF, shown for the time
// between its running time and the one before (hundredths of a second, at
// most 65535). What the screen shows at each frame, the frame's picture:
//   - by default, as for the images of a GIF, a frame is painted over the
//     picture of the frame before (the first over a transparent screen):
//     its pixels that the transparency setting makes transparent leave what
//     is below them, which is how the frames GifToAnimatedBitmap writes are
//     meant;
//   - with B_TRANSLATOR_EXT_COMPOSED true in ioExtension, each frame is a
//     whole picture: the screen outside its rectangle and its transparent
//     pixels show nothing (the composed frames of GifToComposedFrames, or
//     pictures gathered by a host).
// Parts of a frame outside the screen are not shown.
//
// The file: the logical screen of the stream's header; a NETSCAPE2.0 loop
// block unless the "loop" setting is -1 (GifExtraSettings.h); per frame a
// graphic control block (disposal, delay, transparent index) and one image.
// The palettes 0 (web safe), 1 (greyscale) and 3 (system) give one global
// colour table; 2 (Optimized) and 4 (Best) give each image its own, of the
// smallest power-of-two size that holds its colours, with the exact colours
// of the image when they fit (255 and a transparent entry, or 256 when no
// entry is needed), else the optimized mapper's table of the image, or
// libimagequant's. The fixed palettes map each frame with the row encoder of
// a single image: dithered when the settings say so, and any transparency
// mode but 0, 1 and 2 giving index 0 everywhere. "Best" dithers with
// libimagequant; "Optimized" keeps the exact colours (no dithering), and
// for the per-frame tables any mode but 1 and 2 makes no pixel transparent.
//
// Cheap lossless optimisation, as gifsicle -O2 does it: each image covers only
// the rectangle in which its picture differs from what the screen shows
// before it; a frame whose next picture is transparent where this one is not
// is disposed of by restoring to the background (its rectangle grows to
// cover those pixels); and the pixels of the rectangle that do not change are
// coded as the transparent index whenever that makes the LZW data smaller.
#ifndef KMED_TO_GIF_H
#define KMED_TO_GIF_H

#include "DataIO.h"
#include "Message.h"

// Returns B_OK or the status of the first failure:
//   not a 'kmed' stream                    B_NO_TRANSLATOR, nothing written
//   a header or frame that is malformed    B_ILLEGAL_DATA (before the first
//   or cut short                           image: nothing written; later: the
//                                          GIF so far and its trailer)
//   no frames, a palette outside 0 ... 4   B_BAD_VALUE, nothing written
//   a screen or frame count beyond the     B_LIMIT_REACHED with the limit
//   host's limits                          named (B_TRANSLATION_LIMIT_EXCEEDED),
//                                          nothing written
//   a screen beyond 64 megapixels when     B_NO_MEMORY, the limit named as
//   the host gives no pixel limit          above, nothing written
//   a failing write                        the mapped giflib error
status_t KmedToGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension);

#endif
