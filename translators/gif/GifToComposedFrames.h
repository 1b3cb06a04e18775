// GIF to 'kmed' with every frame composed: each frame is the whole logical
// screen as a viewer shows it after that image is drawn. The screen starts
// transparent; an image's opaque pixels replace what is below them, its
// transparent pixels leave it; then the image's disposal method acts before
// the next image: 2 clears the image's rectangle to transparent, 3 puts back
// what the screen showed before the image, every other value (0, 1, the
// reserved 4 ... 7) leaves the screen as it is. Parts of an image outside the
// screen are not shown.
//
// The stream has the layout of GifToAnimatedBitmap's, the same header and
// running times, but every frame's bitmap is the screen at (0, 0). The
// frames' own delays, disposal methods, rectangles and transparent indices
// and the loop count are added to ioExtension (AnimationDetails.h).
#ifndef GIF_TO_COMPOSED_FRAMES_H
#define GIF_TO_COMPOSED_FRAMES_H

#include "DataIO.h"
#include "Message.h"

// Returns B_OK or the status of the first failure, as GifToAnimatedBitmap;
// B_LIMIT_REACHED (with the limit named) for a screen beyond the host's pixel
// limit. Nothing is written when the file cannot be read.
status_t GifToComposedFrames(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* ioExtension);

#endif
