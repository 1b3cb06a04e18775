// Writing a bitmap as a PNG file with libpng.
#ifndef PNG_WRITER_H
#define PNG_WRITER_H

#include <string>

#include "DataIO.h"
#include "KmedReader.h"

// Writes image as an 8-bit RGBA PNG to destination. Returns false with
// libpng's message, or the stream's write status in *status, when it cannot
// be written.
bool WritePng(BPositionIO* destination, const BitsImage& image, std::string* error,
	status_t* status);

#endif
