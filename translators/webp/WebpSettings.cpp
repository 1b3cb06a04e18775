/*
 * Keeps one set of settings for the whole add-on behind a lock, and hands it out by copy.
 */
#include "WebpSettings.h"

#include <mutex>

namespace {

std::mutex sLock;
WebpSettings sCurrent;

}  // namespace

WebpSettings CurrentWebpSettings()
{
	std::lock_guard<std::mutex> hold(sLock);
	return sCurrent;
}

void StoreWebpSettings(const WebpSettings& settings)
{
	std::lock_guard<std::mutex> hold(sLock);
	sCurrent = settings;
}

WebpSettings LookupWebpSettings(const BMessage* message)
{
	// The message is applied to a copy, so one call's values leave the stored set unchanged.
	WebpSettings settings = CurrentWebpSettings();
	ApplyTable(WebpSettingsTable(), message, &settings);
	return settings;
}

status_t CheckWebpSettings(const WebpSettings& settings)
{
	status_t status = B_OK;
	ForEachOutOfRange(WebpSettingsTable(), settings,
		[&](const SettingEntry<WebpSettings>&, int32) { status = B_BAD_VALUE; });
	return status;
}
