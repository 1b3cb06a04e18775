// The WebP add-on's version line: in its info string and on its panel.
#ifndef WEBP_VERSION_H
#define WEBP_VERSION_H

#define WEBP_VERSION_LINE "Version 1.0"

#endif
