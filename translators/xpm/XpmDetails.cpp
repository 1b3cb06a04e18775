/*
 * Reads an XPM a second time, from its first byte, and copies what the values line and the colour
 * table tell into the host's message. Fields go in as they become known, so a failure part-way
 * leaves the earlier ones standing.
 */
#include "XpmDetails.h"

#include "TranslatorExtensions.h"
#include "XpmImageReader.h"

void AddXpmDetails(BPositionIO* source, off_t start, BMessage* message)
{
	// Identify has already read past the signature, and the reader's constructor compares it again
	// from the current position.
	if (start < 0 || source->Seek(start, SEEK_SET) != start)
		return;
	XPMImageReader image(source, HeapXpmAllocator());
	if (image.Status() != B_OK)
		return;
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, image.Width());
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, image.Height());
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, 1);
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_COLORS, image.ColorCount());
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_CHARS_PER_PIXEL, image.CharsPerPixel());

	// The whole table is read: a name it does not know may come after the
	// first transparent colour.
	bool transparent = false;
	for (int32 index = 0; index < image.ColorCount(); index++) {
		if (image.NextString() != B_OK)
			break;
		image.ReadColor(index);
		if (image.Status() != B_OK)
			break;
		if (image.Color(index).alpha == 0 && !transparent) {
			message->AddBool(B_TRANSLATOR_EXT_DETAIL_TRANSPARENT, true);
			transparent = true;
		}
	}
	// A table cut short says nothing about its remaining entries, so false needs B_OK here.
	if (image.Status() == B_OK && !transparent)
		message->AddBool(B_TRANSLATOR_EXT_DETAIL_TRANSPARENT, false);
	if (image.UnknownNameCount() > 0)
		message->AddString(B_TRANSLATOR_EXT_DETAIL_UNKNOWN_COLOR, image.FirstUnknownName().text);
}
