#include "XpmWriter.h"

status_t WriteXPM(BPositionIO*, BPositionIO*, BMessage*)
{
	return B_NO_TRANSLATOR;
}
