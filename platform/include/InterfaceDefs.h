// Constants of the interface kit: resizing modes, view flags, colours and
// the styles of the controls.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include "GraphicsDefs.h"
#include "SupportDefs.h"

// Resizing modes. Views here keep their frame when the parent is resized:
// every mode behaves as B_FOLLOW_LEFT | B_FOLLOW_TOP.
enum {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x00001200,
	B_FOLLOW_TOP = 0x00000012,
};
static_assert((B_FOLLOW_LEFT | B_FOLLOW_TOP) == 0x1212);

// View flags.
enum {
	B_WILL_DRAW = 0x20000000,
	B_NAVIGABLE = 0x02000000,
	B_FRAME_EVENTS = 0x04000000,
	B_NAVIGABLE_JUMP = 0x08000000,
};

enum color_which {
	B_PANEL_BACKGROUND_COLOR = 1,
};

// The colour the platform uses for a kind of surface.
rgb_color ui_color(color_which which);

enum border_style {
	B_PLAIN_BORDER = 0,
	B_FANCY_BORDER = 1,
	B_NO_BORDER = 2,
};

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN = 1,
};

enum thumb_style {
	B_BLOCK_THUMB = 0,
	B_TRIANGLE_THUMB = 1,
};

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_BOTH = 3,
};

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1,
};

// Key codes: the byte a key delivers to KeyDown, for the keys without text.
enum {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_INSERT = 0x05,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
};

// Modifier keys held with a key or a click.
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
};

// Mouse buttons held, as a bit set.
enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// The colour of the focus mark: the control that keyboard input goes to.
rgb_color keyboard_navigation_color();

#endif
