// The end of writing a GIF file: the writer closed, which writes the
// trailer, and the status of the whole file. A giflib failure while writing
// reports the writer's error; else a failing step's status stands; else the
// close's own.
#ifndef GIF_FILE_CLOSE_H
#define GIF_FILE_CLOSE_H

#include "GifWriter.h"
#include "SupportDefs.h"

// status: B_OK or the status of the step that failed; giflibFailed: a giflib
// operation failed, so the writer's error decides.
status_t CloseGifFile(GifWriter& writer, status_t status, bool giflibFailed);

#endif
