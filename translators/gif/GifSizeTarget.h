// The "max-size" setting: a GIF written at or under a number of bytes, of the
// best quality that fits. The image is written to memory with the settings
// of the call first; while that is too large, the lossy level is searched
// (the least that fits, by halving 0 ... 200), then, at lossy 200, the
// colour count (the most that fits, by halving 2 ... 255, libimagequant's
// tables). At most 1 + 1 + 8 + 1 + 8 writes, each reading the source again from
// where it started: the sources a host hands over (a file, or the 'kmed'
// stream of an animation in its spool) are read from a position as often as
// asked; one that cannot seek back fails the second write, and so the call,
// with its own status.
//
// Each trial is written to memory held to the target: a trial stops at the
// first write past it and counts as too large, so a trial takes no more
// memory than the target, and its time stops there. Only the result chosen
// reaches the destination, in one write; when even 2 colours at lossy 200
// do not fit, nothing is written and the call fails with B_ERROR and words
// that say so (B_TRANSLATOR_EXT_PROBLEM). A trial that fails for another
// reason (damaged data, a limit of the host) ends the search with its
// status, and nothing is written either. What was chosen goes to the host
// as a note (B_TRANSLATOR_EXT_NOTE).
#ifndef GIF_SIZE_TARGET_H
#define GIF_SIZE_TARGET_H

#include <functional>

#include "DataIO.h"
#include "GifExtraSettings.h"
#include "Message.h"

// Writes one GIF to the stream given with the extra settings given.
using GifTrialWriter = std::function<status_t(BPositionIO* out, const GifExtraSettings& trial)>;

// extra.maxSize > 0. Returns B_OK, the status of a trial that failed for
// another reason than size, or B_ERROR when nothing fits.
status_t WriteWithinSize(BPositionIO* source, BPositionIO* destination, BMessage* ioExtension,
	const GifExtraSettings& extra, const GifTrialWriter& write);

#endif
