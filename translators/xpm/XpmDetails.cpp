#include "XpmDetails.h"

#include "XpmImageReader.h"

void AddXpmDetails(BPositionIO* source, off_t start, BMessage* message)
{
	if (start < 0 || source->Seek(start, SEEK_SET) != start)
		return;
	XPMImageReader image(source, HeapXpmAllocator());
	if (image.Status() != B_OK)
		return;
	message->AddInt32("details:width", image.Width());
	message->AddInt32("details:height", image.Height());
	message->AddInt32("details:frames", 1);
	message->AddInt32("details:colors", image.ColorCount());
	message->AddInt32("details:chars-per-pixel", image.CharsPerPixel());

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
			message->AddBool("details:transparent", true);
			transparent = true;
		}
	}
	if (image.Status() == B_OK && !transparent)
		message->AddBool("details:transparent", false);
	if (image.UnknownNameCount() > 0)
		message->AddString("details:unknown-color", image.FirstUnknownName().text);
}
