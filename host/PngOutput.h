// 'transkit translate --to png': the add-on's bitmap stream (or animated
// bitmap stream, with --via kmed) turned into PNG files.
#ifndef PNG_OUTPUT_H
#define PNG_OUTPUT_H

#include <string>

#include "DataIO.h"
#include "OutputFile.h"

// Writes the bitmap stream held by stream as the PNG output (or "-"), or, for
// viaType 'kmed', each frame as output with -0001, -0002, ... inserted before
// ".png", printing each frame's position and running time. maxOutput (0 for
// none) bounds the bytes of all files together. Returns the exit code: 0, or
// 1 after a message.
int WritePngOutput(const BMallocIO& stream, uint32 viaType, const std::string& output,
	int64 maxOutput = 0);

// Writes the bitmap stream held by stream as a PNG through file (opened
// here on output) and finishes it, without committing it. maxOutput (0 for
// none) less *used bounds it; *used grows by what it wrote. On failure
// returns the status with a message naming the file; file is then discarded.
status_t WriteBitsAsPng(const BMallocIO& stream, const std::string& output, OutputFile* file,
	int64 maxOutput, int64* used, std::string* message);

// "out-0003.png" for frame 3 of "out.png"; the number is appended (with
// ".png") when output does not end in ".png".
std::string FramePngPath(const std::string& output, size_t frame);

#endif
