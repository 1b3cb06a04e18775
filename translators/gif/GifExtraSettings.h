// Settings of the GIF add-on that live only in the settings message of one
// call, beside the six of the shared record (whose 20-byte file layout they
// leave alone):
//   "speed"  int32, 1 ... 10   the "Best" palette's speed against quality
//                              (libimagequant's scale; 4 by default, as
//                              pngquant); other values give the default
//   "loop"   int32             animations written: times the animation is
//                              played again, 0 forever (the default), -1 no
//                              loop block (played once)
#ifndef GIF_EXTRA_SETTINGS_H
#define GIF_EXTRA_SETTINGS_H

#include "Message.h"
#include "SupportDefs.h"

// The palette code of "Best", after the four of the shared record's table.
constexpr int32 kBestPalette = 4;
constexpr int32 kLastPalette = kBestPalette;

constexpr int32 kLoopForever = 0;
constexpr int32 kNoLoopBlock = -1;

struct GifExtraSettings {
	int32 speed;
	int32 loop = kLoopForever;
};

GifExtraSettings ReadExtraSettings(const BMessage* ioExtension);

#endif
