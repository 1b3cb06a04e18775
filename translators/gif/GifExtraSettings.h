// Settings of the GIF add-on that live only in the settings message of one
// call, beside the six of the shared record (whose 20-byte file layout they
// leave alone):
//   "speed"  int32, 1 ... 10   the "Best" palette's speed against quality
//                              (libimagequant's scale; 4 by default, as
//                              pngquant); other values give the default
//   "loop"   int32             animations written: times the animation is
//                              played again, 0 forever (the default), -1 no
//                              loop block (played once)
//   "lossy"  int32, 0 ... 200  the error the LZW coder may accept to make
//                              longer codes (GifLossyEncoder.h); 0, the
//                              default, codes every pixel as it is
//   "max-size" int32 bytes     a size the GIF written must not exceed, 0 for
//                              none: the writer searches the lossy level,
//                              then the colour count (GifSizeTarget.h)
//   "optimize" int32, 0 ... 3  how hard the writer works at a smaller file
//                              (OptimizeLevel.h); 0, the default, writes
//                              the bytes it always has
// All are entries of the add-on's settings table (GifSettingsVocabulary.cpp).
// Beside them, read from the same message but no setting of the table: the
// host's thread budget (B_TRANSLATOR_EXT_THREADS).
#ifndef GIF_EXTRA_SETTINGS_H
#define GIF_EXTRA_SETTINGS_H

#include "BestQuantizer.h"
#include "Message.h"
#include "OptimizeLevel.h"
#include "SupportDefs.h"

constexpr int32 kLoopForever = 0;
constexpr int32 kNoLoopBlock = -1;
// A loop count is a 16-bit field.
constexpr int32 kMostLoops = 65535;

struct GifExtraSettings {
	int32 speed = kDefaultBestSpeed;
	int32 loop = kLoopForever;
	int32 optimize = 0;
	int32 threads = 0;  // the host's thread budget, 0 when it gave none
	int32 lossy = 0;
	int32 maxSize = 0;
	// The most colours a table the writer builds may hold: no setting, but
	// what the size search lowers (GifSizeTarget.h); below 256 the palette is
	// libimagequant's.
	int32 colors = 256;
};

GifExtraSettings ReadExtraSettings(const BMessage* ioExtension);

#endif
