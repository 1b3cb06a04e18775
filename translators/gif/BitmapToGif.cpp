#include "BitmapToGif.h"

status_t BitmapToGif(BPositionIO*, BPositionIO*, BMessage*)
{
	return B_NO_TRANSLATOR;
}
