// PNG, animated or still, to the animated bitmap stream 'kmed'.
//
// Every frame is written as the whole picture a viewer shows at that moment
// (disposal and blending applied, ApngCanvas.h), over the whole canvas, with
// its running time in hundredths of a second: the frames stand alone, as
// the composed frames of the GIF add-on do, so a writer that takes them as
// pictures (B_TRANSLATOR_EXT_COMPOSED) keeps them exactly. The image of an
// animated PNG that is no frame (no fcTL before its IDAT) is left out, and a
// still PNG is one frame. With B_TRANSLATOR_EXT_COMPOSED asked for, the
// frames' details (delay, disposal, rectangle) and the loop count come back
// in ioExtension as the GIF add-on gives them (disposal 1 leave, 2 clear,
// 3 bring back; the loop as times played
// again: 0 forever, -1 once).
#ifndef PNG_TO_ANIMATED_BITMAP_H
#define PNG_TO_ANIMATED_BITMAP_H

#include "DataIO.h"
#include "Message.h"

// Reads the PNG from the stream's position. B_OK; the statuses of
// ReadApngFile (ApngFile.h), nothing written; or, once frames are written,
// the destination's status or B_ILLEGAL_DATA for a frame whose data libpng
// refuses (what was written stays written).
status_t PngToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* ioExtension);

#endif
