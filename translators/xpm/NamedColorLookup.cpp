#include "NamedColors.h"

namespace {

// ASCII letters only, whatever the locale says.
int FoldCase(char c)
{
	return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : static_cast<unsigned char>(c);
}

// Compares entryName (NUL-terminated) with name[0, length), ignoring case.
int CompareFolded(const char* entryName, const char* name, size_t length)
{
	for (size_t i = 0; i < length; i++) {
		if (entryName[i] == '\0')
			return -1;
		int difference = FoldCase(entryName[i]) - FoldCase(name[i]);
		if (difference != 0)
			return difference;
	}
	return entryName[length] == '\0' ? 0 : 1;
}

}  // namespace

const NamedColor* FindNamedColor(const char* name, size_t length)
{
	// Binary search over the names in byte order of their lower-case forms;
	// no two names differ in case alone, so the entry found is the table's
	// only entry of that name in any case.
	size_t low = 0;
	size_t high = kNamedColorCount;
	while (low < high) {
		size_t middle = low + (high - low) / 2;
		const NamedColor& entry = namedColors[kNamedColorsByName[middle]];
		int order = CompareFolded(entry.name, name, length);
		if (order == 0)
			return &entry;
		if (order < 0)
			low = middle + 1;
		else
			high = middle;
	}
	return nullptr;
}
