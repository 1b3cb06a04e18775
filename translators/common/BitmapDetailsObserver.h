// What an add-on that accepts a bitmap stream tells a host that asked for
// the stream's details (B_TRANSLATOR_EXT_DETAILS): its size, one frame.
#ifndef BITMAP_DETAILS_OBSERVER_H
#define BITMAP_DETAILS_OBSERVER_H

#include "BitmapHeader.h"
#include "Message.h"
#include "TranslatorExtensions.h"

// Adds "details:width", "details:height" and "details:frames" (1) to
// details (when not null) once the stream is identified.
class BitmapDetailsObserver : public BitmapTestObserver {
public:
	explicit BitmapDetailsObserver(BMessage* details) :
		fDetails(details)
	{
	}

	void HeaderAccepted(const BitmapHeader& header) override { fHeader = header; }

	void Identified(const translator_info&) override
	{
		BitmapExtent extent;
		if (fDetails != nullptr && CheckBitmapHeader(fHeader, &extent) == B_OK) {
			fDetails->AddInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, int32(extent.width));
			fDetails->AddInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, int32(extent.height));
			fDetails->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, 1);
		}
	}

private:
	BMessage* fDetails;
	BitmapHeader fHeader;
};

#endif
