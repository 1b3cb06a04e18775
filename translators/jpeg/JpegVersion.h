// The JPEG add-on's version line: in its info string and on its panel.
#ifndef JPEG_VERSION_H
#define JPEG_VERSION_H

#define JPEG_VERSION_LINE "Version 1.0"

#endif
