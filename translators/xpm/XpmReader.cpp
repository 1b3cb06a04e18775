#include "XpmReader.h"

status_t ReadXPM(BPositionIO*, BPositionIO*, BMessage*)
{
	return B_NO_TRANSLATOR;
}
