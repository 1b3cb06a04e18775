// The XPM add-on's one setting: pixels whose alpha is below the threshold are
// written as transparent. Its default (XpmSettingsTable.h) when the add-on
// loads; kept in memory only.
#ifndef ALPHA_THRESHOLD_H
#define ALPHA_THRESHOLD_H

#include <atomic>

#include "Message.h"
#include "XpmSettingsTable.h"

// A single 32-bit value, written by the settings panel and read by
// translations; atomic so that the two never tear it.
extern std::atomic<int32> alphaThreshold;

// alphaThreshold, or the int32 "threshold" of settings when it holds one
// (taken as given, in range or not).
int32 LookupThreshold(const BMessage* settings);

#endif
