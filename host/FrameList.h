// The frame list of an animation: written beside the composed frames of
// 'transkit translate --to png --via kmed --compose' as OUT.json, and read by
// 'transkit animate'. Its form:
//   {"loop": 0, "width": 64, "height": 48, "frames": [
//     {"index": 1, "file": "out-0001.png", "delay": 10, "delay_ms": 100,
//      "disposal": 1, "left": 0, "top": 0, "width": 64, "height": 48,
//      "transparent": null}, ...]}
// "loop" is the loop count (0 forever) or null when the animation has no
// loop block; "delay" is the frame's own delay in hundredths of a second
// (not the running total), "delay_ms" the same in milliseconds; "disposal",
// the rectangle and "transparent" (the transparent index, null for none) are
// the GIF image's own. "file" is relative to the list's directory.
#ifndef FRAME_LIST_H
#define FRAME_LIST_H

#include <optional>
#include <string>
#include <vector>

#include "LimitOptions.h"
#include "Message.h"
#include "SupportDefs.h"

struct FrameListEntry {
	std::string file;
	int32 delay = 0;
	int32 disposal = 0;
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	int32 transparent = -1;
};

struct FrameList {
	std::optional<int32> loop;  // none: no loop block
	uint32 width = 0;
	uint32 height = 0;
	std::vector<FrameListEntry> frames;
};

// "out.json" for the output "out.png" or "out".
std::string FrameListPath(const std::string& output);

// The list from the "frames:..." fields an add-on added to the settings
// message, for count frames whose files are named by FramePngPath. False
// with a message when the fields do not describe count frames.
bool FrameListFromDetails(const BMessage& details, size_t count, const std::string& output,
	FrameList* list, std::string* error);

std::string FrameListJson(const FrameList& list);

// Reads a list (as any input is read: at most --max-input bytes, no device
// unless asked for); each file is made relative to the list's own
// directory. False with a message naming the file.
bool ReadFrameList(const std::string& path, const LimitOptions& limits, FrameList* list,
	std::string* error);

#endif
