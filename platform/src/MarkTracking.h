// How a check box or radio button follows the mouse and the keys: a press
// shows while the mouse is inside and the button held.
#ifndef _MARK_TRACKING_H
#define _MARK_TRACKING_H

#include "Control.h"
#include "Window.h"

namespace BPrivate {

inline bool IsKey(const char* bytes, int32 numBytes, char key)
{
	return numBytes == 1 && bytes[0] == key;
}

inline bool Inside(const BView& view, BPoint where)
{
	BRect bounds = view.Bounds();
	return where.x >= 0 && where.y >= 0 && where.x <= bounds.right && where.y <= bounds.bottom;
}

// The button that holds the mouse: pressed while the mouse is inside.
inline void Track(BControl* control, bool* pressed, bool inside)
{
	if (*pressed != inside) {
		*pressed = inside;
		control->Invalidate();
	}
}

// While a button is down the press follows the mouse in and out of the
// control; a move without a button releases a press left over.
inline void TrackMove(BControl* control, bool* pressed, BPoint where)
{
	BWindow* window = control->Window();
	if (window == nullptr || window->CurrentMessage() == nullptr)
		return;
	int32 buttons = 0;
	window->CurrentMessage()->FindInt32("buttons", &buttons);
	if (buttons != 0 || *pressed)
		Track(control, pressed, buttons != 0 && Inside(*control, where));
}

}  // namespace BPrivate

#endif  // _MARK_TRACKING_H
