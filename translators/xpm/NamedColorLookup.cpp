#include <cstring>

#include "NamedColors.h"

const NamedColor* FindNamedColor(const char* name, size_t length)
{
	// Binary search over the names in byte order; names are unique, so the
	// entry found is the table's only (and so first) entry of that name.
	size_t low = 0;
	size_t high = kNamedColorCount;
	while (low < high) {
		size_t middle = low + (high - low) / 2;
		const NamedColor& entry = namedColors[kNamedColorsByName[middle]];
		size_t entryLength = strlen(entry.name);
		int order = memcmp(entry.name, name, entryLength < length ? entryLength : length);
		if (order == 0)
			order = entryLength < length ? -1 : entryLength > length ? 1 : 0;
		if (order == 0)
			return &entry;
		if (order < 0)
			low = middle + 1;
		else
			high = middle;
	}
	return nullptr;
}
