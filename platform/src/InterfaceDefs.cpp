/*
 * Answers colour queries with fixed values; a colour without a case is opaque black.
 */
#include "InterfaceDefs.h"

rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR: return rgb_color{216, 216, 216, 255};
	}
	return rgb_color{0, 0, 0, 255};
}

rgb_color keyboard_navigation_color()
{
	return rgb_color{38, 89, 191, 255};
}
