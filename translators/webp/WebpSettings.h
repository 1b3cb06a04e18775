// The settings in effect for the WebP add-on: kept in memory only, as the
// PNG add-on keeps its level. The panel changes them; a call's settings
// message overrides them for that call.
#ifndef WEBP_SETTINGS_H
#define WEBP_SETTINGS_H

#include "Message.h"
#include "WebpSettingsTable.h"

// The add-on-wide settings, as the panel last set them.
WebpSettings CurrentWebpSettings();
void StoreWebpSettings(const WebpSettings& settings);

// The add-on-wide settings with the keys of message (may be null) applied.
WebpSettings LookupWebpSettings(const BMessage* message);

// B_OK when lossless, quality and method lie in their ranges, else
// B_BAD_VALUE.
status_t CheckWebpSettings(const WebpSettings& settings);

#endif
