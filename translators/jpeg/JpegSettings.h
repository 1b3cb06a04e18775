// The JPEG add-on's settings: what the writer makes (quality, progressive
// scans, chroma subsampling, the colour alpha is composed onto) and how the
// reader treats the stored orientation and damaged data. Kept in memory
// only, like the PNG add-on's level: the panel changes the add-on's record,
// a call's settings message overrides it for that call.
#ifndef JPEG_SETTINGS_H
#define JPEG_SETTINGS_H

#include "GraphicsDefs.h"
#include "Message.h"

// The values of the enumerated settings, in the order of their names.
enum JpegSubsampling : int32 { kSubsampling420 = 0, kSubsampling444 = 1 };
enum JpegOrientation : int32 { kOrientationApply = 0, kOrientationKeep = 1 };
// What a file whose data ends early or is damaged in places gives: the image
// libjpeg makes of it with a warning and the output marked incomplete (the
// host then ends with status 1), the same without the mark, or a failure.
enum JpegDamaged : int32 { kDamagedWarn = 0, kDamagedAccept = 1, kDamagedRefuse = 2 };

constexpr int32 kDefaultQuality = 90;
constexpr int32 kMinQuality = 1;
constexpr int32 kMaxQuality = 100;

struct JpegSettings {
	int32 quality = kDefaultQuality;
	uint8 progressive = 0;
	int32 subsampling = kSubsampling420;
	int32 orientation = kOrientationApply;
	rgb_color background = {255, 255, 255, 255};
	int32 damaged = kDamagedWarn;
};

// The add-on's record (what the panel set; the defaults when it loads).
JpegSettings CurrentJpegSettings();
void StoreJpegSettings(const JpegSettings& settings);

// The add-on's record with the keys of message (which may be null) applied.
// A quality outside 1..100 is taken as given: the writer refuses it.
JpegSettings LookupJpegSettings(const BMessage* message);

#endif
