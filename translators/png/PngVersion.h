// The PNG add-on's version line: in its info string and on its panel.
#ifndef PNG_VERSION_H
#define PNG_VERSION_H

#define PNG_VERSION_LINE "Version 1.0"

#endif
