// XPM 3 text to a bitmap stream.
#ifndef XPM_READER_H
#define XPM_READER_H

#include "DataIO.h"
#include "Message.h"

status_t ReadXPM(BPositionIO* source, BPositionIO* destination, BMessage* settings);

#endif
