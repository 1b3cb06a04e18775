/*
 * Accepts a settings message only if each field name is on a short list, stopping at the first
 * other.
 */
#include "PixelKeepingSettings.h"

#include <cstring>
#include <initializer_list>

bool KeepsPixels(const BMessage& settings)
{
	for (int32 i = 0; i < settings.CountNames(); i++) {
		const char* name = settings.NameAt(i);
		bool known = false;
		for (const char* key : {"optimize"})
			known = known || (name != nullptr && strcmp(name, key) == 0);
		if (!known)
			return false;
	}
	return true;
}
