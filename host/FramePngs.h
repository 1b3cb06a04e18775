// 'transkit translate --to png --via kmed': the reader's animated bitmap
// stream split into its frames, each frame's bitmap stream written as a PNG
// file of its own by the add-on that writes PNG. The stream is read in
// place, one frame at a time: it may be far larger than memory.
#ifndef FRAME_PNGS_H
#define FRAME_PNGS_H

#include <string>

#include "DataIO.h"
#include "LimitOptions.h"
#include "Message.h"
#include "TranslatorRoster.h"

// Writes each frame of the animated bitmap stream in frames as output
// with -0001, -0002, ... inserted before ".png", printing each frame's
// position and running time; settings go to the PNG writer, with the
// limits, whose --max-output bounds the bytes of all files together. All files appear or
// none. framesName names the stream when a read of it fails. Returns the
// exit code: 0, or 1 after a message.
int WriteFramePngs(const BTranslatorRoster& roster, BPositionIO* frames,
	const std::string& framesName, const BMessage& settings, const std::string& output,
	const LimitOptions& limits);

// "out-0003.png" for frame 3 of "out.png"; the number is appended (with
// ".png") when output does not end in ".png".
std::string FramePngPath(const std::string& output, size_t frame);

#endif
