// WebP to the bitmap stream and to the animated bitmap stream, decoded with
// libwebp into B_RGBA32 pixels (alpha not premultiplied; an image without
// alpha comes out opaque).
#ifndef WEBP_TO_BITMAP_H
#define WEBP_TO_BITMAP_H

#include "DataIO.h"
#include "Message.h"

// Reads the WebP file from the stream's position and writes one bitmap: a
// still image as it is, an animation's first frame as it shows on the canvas
// (libwebp's animation decoder composes it). Returns B_OK; the stream's
// negative status; B_ILLEGAL_DATA for a file that is no WebP image or that
// libwebp refuses (one cut short among them); B_LIMIT_REACHED (a canvas
// over the host's B_TRANSLATION_MAX_PIXELS, then named in
// B_TRANSLATION_LIMIT_EXCEEDED); B_NO_MEMORY. The limits are checked before
// any pixel is allocated, and nothing is written unless the whole picture
// was decoded.
status_t WebpToBitmap(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings);

// Reads the WebP file and writes the animated bitmap stream 'kmed': every
// frame as the whole canvas as a viewer shows it (blending and disposal
// applied; a still image is one frame), with the running time of its end
// in hundredths of a second. The frame limit B_TRANSLATION_MAX_FRAMES is
// checked with the pixel limit, before anything is written. With
// B_TRANSLATOR_EXT_COMPOSED asked, the frames' own durations, rectangles,
// disposal (2 for a frame disposed to the background, else 1) and the loop
// count in the kit's terms (AnimationDetails.h) are added to settings.
// Statuses as WebpToBitmap; a frame that fails to decode past the first
// leaves the frames before it written.
status_t WebpToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* settings);

#endif
