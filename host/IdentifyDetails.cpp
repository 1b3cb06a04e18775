/*
 * Turns the details an add-on left in a message into optional fields, then prints those fields as
 * text or as JSON. From fills a field only when the message holds it with the expected type, and
 * Text and AddTo skip the empty ones, so an unknown detail is left out instead of shown as zero or
 * false. A new detail has to be added in all three places to appear in both outputs.
 */
#include "IdentifyDetails.h"

#include <cstdio>

#include "TranslatorExtensions.h"

namespace {

// A missing field and one of another type both give nullopt, so a stored 0 stays distinct from no
// answer.
std::optional<int32> Int32Field(const BMessage& message, const char* name)
{
	int32 value;
	if (message.FindInt32(name, &value) != B_OK)
		return std::nullopt;
	return value;
}

std::optional<bool> BoolField(const BMessage& message, const char* name)
{
	bool value;
	if (message.FindBool(name, &value) != B_OK)
		return std::nullopt;
	return value;
}

std::string Count(int32 count, const char* one, const char* many)
{
	return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

IdentifyDetails IdentifyDetails::From(const BMessage& message)
{
	IdentifyDetails details;
	details.width = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_WIDTH);
	details.height = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_HEIGHT);
	details.frames = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_FRAMES);
	details.colors = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_COLORS);
	details.transparent = BoolField(message, B_TRANSLATOR_EXT_DETAIL_TRANSPARENT);
	details.interlaced = BoolField(message, B_TRANSLATOR_EXT_DETAIL_INTERLACED);
	details.loop = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_LOOP);
	int64 duration;
	if (message.FindInt64(B_TRANSLATOR_EXT_DETAIL_DURATION, &duration) == B_OK)
		details.durationMs = duration;
	details.charsPerPixel = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_CHARS_PER_PIXEL);
	const char* colorType = nullptr;
	// The null test is needed because building a std::string from a null pointer is undefined.
	if (message.FindString(B_TRANSLATOR_EXT_DETAIL_COLOR_TYPE, &colorType) == B_OK
		&& colorType != nullptr)
		details.colorType = colorType;
	const char* unknownColor = nullptr;
	if (message.FindString(B_TRANSLATOR_EXT_DETAIL_UNKNOWN_COLOR, &unknownColor) == B_OK
		&& unknownColor != nullptr)
		details.unknownColor = unknownColor;
	details.bitDepth = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_BIT_DEPTH);
	details.components = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_COMPONENTS);
	const char* subsampling = nullptr;
	if (message.FindString(B_TRANSLATOR_EXT_DETAIL_SUBSAMPLING, &subsampling) == B_OK
		&& subsampling != nullptr)
		details.subsampling = subsampling;
	details.progressive = BoolField(message, B_TRANSLATOR_EXT_DETAIL_PROGRESSIVE);
	details.orientation = Int32Field(message, B_TRANSLATOR_EXT_DETAIL_ORIENTATION);
	return details;
}

std::string IdentifyDetails::Text() const
{
	std::string text;
	// Each part brings its own leading comma, so the result can be appended straight to the
	// caller's line and stays empty when no part is added.
	auto add = [&](const std::string& part) { text += ", " + part; };
	// A size is printed only when both sides are known; AddTo gives either one on its own.
	if (width && height)
		add(std::to_string(*width) + " x " + std::to_string(*height));
	if (frames)
		add(Count(*frames, "frame", "frames"));
	if (colors)
		add(Count(*colors, "colour", "colours"));
	// The depth joins the colour type in one part: type "grey" with depth 8 gives "grey 8-bit".
	// Without a type, the depth stands alone as "8-bit".
	if (colorType)
		add(*colorType + (bitDepth ? " " + std::to_string(*bitDepth) + "-bit" : ""));
	else if (bitDepth)
		add(std::to_string(*bitDepth) + "-bit");
	if (charsPerPixel)
		add(Count(*charsPerPixel, "char per pixel", "chars per pixel"));
	if (components)
		add(Count(*components, "component", "components"));
	if (subsampling)
		add(*subsampling);
	if (progressive)
		add(*progressive ? "progressive" : "baseline");
	if (orientation)
		add("orientation " + std::to_string(*orientation));
	// Tests that the answer exists, then its value: a known false prints "opaque", an unknown one
	// prints nothing.
	if (transparent)
		add(*transparent ? "transparent" : "opaque");
	if (interlaced)
		add(*interlaced ? "interlaced" : "not interlaced");
	// Zero means endless, so it is handled before Count: 0 gives "loops forever", 1 "loops 1 time"
	// and 3 "loops 3 times".
	if (loop)
		add(*loop == 0 ? "loops forever" : "loops " + Count(*loop, "time", "times"));
	if (durationMs) {
		char seconds[32];
		// Milliseconds become seconds with two decimals: 1250 gives "1.25 s". Even the largest
		// int64 needs under 25 characters, so it fits the buffer.
		snprintf(seconds, sizeof(seconds), "%.2f s", double(*durationMs) / 1000.0);
		add(seconds);
	}
	if (unknownColor)
		add("unknown colour name \"" + *unknownColor + "\" read as black");
	return text;
}

void IdentifyDetails::AddTo(JsonObject* object) const
{
	if (width)
		object->Add("width", *width);
	if (height)
		object->Add("height", *height);
	if (frames)
		object->Add("frames", *frames);
	if (colors)
		object->Add("colors", *colors);
	// Flags go through AddBool because Add would convert a bool to its integer overload and write
	// 1 or 0 instead of true or false.
	if (transparent)
		object->AddBool("transparent", *transparent);
	if (interlaced)
		object->AddBool("interlaced", *interlaced);
	if (loop)
		object->Add("loop", *loop);
	if (durationMs)
		object->Add("duration_ms", int64_t(*durationMs));
	if (charsPerPixel)
		object->Add("chars_per_pixel", *charsPerPixel);
	if (colorType)
		object->Add("color_type", *colorType);
	if (bitDepth)
		object->Add("bit_depth", *bitDepth);
	if (unknownColor)
		object->Add("unknown_color", *unknownColor);
	if (components)
		object->Add("components", *components);
	if (subsampling)
		object->Add("subsampling", *subsampling);
	if (progressive)
		object->AddBool("progressive", *progressive);
	if (orientation)
		object->Add("orientation", *orientation);
}
