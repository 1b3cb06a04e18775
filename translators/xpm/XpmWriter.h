// A bitmap stream to XPM text.
#ifndef XPM_WRITER_H
#define XPM_WRITER_H

#include "DataIO.h"
#include "Message.h"

status_t WriteXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings);

#endif
