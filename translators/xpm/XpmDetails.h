// What Identify tells a host that asks for an XPM image's details
// (B_TRANSLATOR_EXT_DETAILS): the values line and whether the colour table
// holds a transparent colour.
#ifndef XPM_DETAILS_H
#define XPM_DETAILS_H

#include "DataIO.h"
#include "Message.h"

// Reads the image from position start of source and adds "details:width",
// "details:height", "details:colors" (the colours the values line declares),
// "details:chars-per-pixel" and "details:frames" (1) to message, and
// "details:transparent" once the colour table shows it: true at the first
// "None" or transparent colour, false when the whole table has none, and
// "details:unknown-color" naming the first colour name it does not know. A file
// that cannot be read as far adds only what it told before.
void AddXpmDetails(BPositionIO* source, off_t start, BMessage* message);

#endif
