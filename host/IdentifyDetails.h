// What an add-on tells of a file it identified, when asked through
// B_TRANSLATOR_EXT_DETAILS (TranslatorExtensions.h): size, frames, colours,
// transparency, interlace, loop and duration, chars per pixel, colour type
// and bit depth, components, subsampling, progressive and orientation. The host reads the answer; it parses no image format.
#ifndef IDENTIFY_DETAILS_H
#define IDENTIFY_DETAILS_H

#include <optional>
#include <string>

#include "Json.h"
#include "Message.h"

struct IdentifyDetails {
	std::optional<int32> width;
	std::optional<int32> height;
	std::optional<int32> frames;
	std::optional<int32> colors;
	std::optional<bool> transparent;
	std::optional<bool> interlaced;
	std::optional<int32> loop;  // 0 forever
	std::optional<int64> durationMs;
	std::optional<int32> charsPerPixel;
	std::optional<std::string> colorType;
	std::optional<int32> bitDepth;
	// A colour name the add-on did not know (read as opaque black).
	std::optional<std::string> unknownColor;
	// JPEG: components stored, chroma subsampling, progressive scans, the
	// EXIF orientation (1 upright to 8).
	std::optional<int32> components;
	std::optional<std::string> subsampling;
	std::optional<bool> progressive;
	std::optional<int32> orientation;

	// Reads the fields an add-on added to message.
	static IdentifyDetails From(const BMessage& message);

	// ", 48 x 48, 1 frame, 16 colours, transparent, ...": the part of
	// identify's line after the add-on; "" when nothing is known.
	std::string Text() const;
	// The same as fields of the file's JSON line: "width", "height",
	// "frames", "colors", "transparent", "interlaced", "loop",
	// "duration_ms", "chars_per_pixel", "color_type", "bit_depth",
	// "unknown_color", "components", "subsampling", "progressive",
	// "orientation".
	void AddTo(JsonObject* object) const;
};

#endif
