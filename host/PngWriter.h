// Writing a bitmap as a PNG file with libpng.
#ifndef PNG_WRITER_H
#define PNG_WRITER_H

#include <string>

#include "KmedReader.h"

// Writes image as an 8-bit RGBA PNG to path ("-" for standard output).
// Returns false with a message when the file cannot be written.
bool WritePng(const std::string& path, const BitsImage& image, std::string* error);

#endif
