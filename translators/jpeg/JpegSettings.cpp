/*
 * Guards the add-on's shared settings record with a mutex; callers get copies.
 */
#include "JpegSettings.h"

#include <mutex>

#include "JpegSettingsTable.h"

namespace {

std::mutex gSettingsLock;
JpegSettings gSettings;

}  // namespace

JpegSettings CurrentJpegSettings()
{
	std::lock_guard<std::mutex> lock(gSettingsLock);
	return gSettings;
}

void StoreJpegSettings(const JpegSettings& settings)
{
	std::lock_guard<std::mutex> lock(gSettingsLock);
	gSettings = settings;
}

JpegSettings LookupJpegSettings(const BMessage* message)
{
	// The message is applied to a copy after the lock is released, leaving the record unchanged.
	JpegSettings call = CurrentJpegSettings();
	ApplyTable(JpegSettingsTable(), message, &call);
	return call;
}
