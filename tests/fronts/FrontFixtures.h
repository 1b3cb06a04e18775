// Small streams shared by the front tests.
#ifndef FRONT_FIXTURES_H
#define FRONT_FIXTURES_H

#include <string>
#include <vector>

#include "BitmapHeaderBytes.h"

// A 1 x 1 GIF89a: screen 1 x 1 with a 2-entry global map (black, white), one
// image at (0, 0) of index 0, trailer.
inline std::string TinyGif(const std::string& signature = "GIF89a")
{
	return signature + std::string("\x01\x00\x01\x00\x80\x00\x00", 7)  // screen, flags, bg, aspect
		+ std::string("\x00\x00\x00\xff\xff\xff", 6)  // global map
		+ std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10)  // image descriptor
		+ std::string("\x02\x02\x44\x01\x00", 5)  // LZW: min size 2, one block
		+ std::string("\x3b", 1);  // trailer
}

#endif
