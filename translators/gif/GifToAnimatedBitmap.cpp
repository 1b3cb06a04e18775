#include "GifToAnimatedBitmap.h"

status_t GifToAnimatedBitmap(BPositionIO*, BPositionIO*)
{
	return B_NO_TRANSLATOR;
}
