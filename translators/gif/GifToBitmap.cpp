#include "GifToBitmap.h"

status_t GifToBitmap(BPositionIO*, BPositionIO*)
{
	return B_NO_TRANSLATOR;
}
