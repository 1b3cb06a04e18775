// The bytes of a WebP file, which libwebp decodes from memory: the RIFF
// header is checked first, then the file is read as far as its RIFF size
// says, in pieces, so that the buffer grows only with the bytes that really
// come and never on the header's claim alone.
#ifndef WEBP_INPUT_H
#define WEBP_INPUT_H

#include <vector>

#include "DataIO.h"

// Reads 12 bytes at the stream's position. B_OK when they are a RIFF header
// of a WebP file ("RIFF", a size, "WEBP"), with *riffSize the size it
// claims; B_NO_TRANSLATOR when they are not (or fewer came); or the stream's
// negative status.
status_t ReadWebpSignature(BPositionIO* source, uint32* riffSize);

// Reads the file from the stream's position into *bytes: the RIFF header
// and at most as many bytes as its size claims (a file cut short gives what
// there is, for libwebp to refuse). B_OK, B_NO_TRANSLATOR (no WebP file),
// B_NO_MEMORY, or the stream's negative status.
status_t ReadWebpFile(BPositionIO* source, std::vector<uint8>* bytes);

#endif
