// MakeConfig's work, shared by both add-ons: build the add-on's settings
// view and hand it, with its final bounds, to the host.
#ifndef CONFIG_FRAME_H
#define CONFIG_FRAME_H

#include <memory>
#include <new>

#include "Message.h"
#include "Rect.h"

class BView;

// Out of memory for the view or one of its controls: no view and
// B_NO_MEMORY; what was built is freed. No exception leaves the add-on.
template<typename View>
status_t MakeConfigView(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	if (outView == nullptr || outExtent == nullptr)
		return B_BAD_VALUE;
	*outView = nullptr;
	try {
		std::unique_ptr<View> view(new View(ioExtension));
		*outExtent = view->Bounds();
		*outView = view.release();
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	} catch (...) {
		return B_ERROR;
	}
}

#endif
