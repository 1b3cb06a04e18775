/*
 * Turns what an add-on told about an animation's frames into a JSON list, and reads such a list
 * back. On the way out, FrameListFromDetails fills the loop and the frames, and FrameListJson
 * prints them with the screen size, which the caller must set. On the way in, ReadFrameList takes
 * only the loop, the files and the delays, so the other fields keep their defaults. Both
 * directions hold a missing loop as no value, written as null.
 */
#include "FrameList.h"

#include <cmath>

#include "Errors.h"
#include "FramePngs.h"
#include "InputOpening.h"
#include "Json.h"
#include "JsonReader.h"
#include "StatusName.h"
#include "TranslatorExtensions.h"

namespace {

std::string BaseName(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so a file name can be appended directly; a path without a slash gives
// an empty string.
std::string DirectoryOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Number(int64 value)
{
	return std::to_string(value);
}

std::string Index(int32 value)
{
	return value < 0 ? std::string("null") : Number(value);
}

// An integer member within low ... high; absent or null gives fallback.
bool IntegerMember(const JsonValue& object, const char* name, int64 low, int64 high,
	std::optional<int64> fallback, int64* value, std::string* problem)
{
	const JsonValue* member = object.Member(name);
	if (member == nullptr || member->kind == JsonValue::kNull) {
		if (!fallback) {
			*problem = std::string("\"") + name + "\" is missing";
			return false;
		}
		*value = *fallback;
		return true;
	}
	// The range is checked on the double before the cast below, since converting a double that
	// int64 cannot hold is undefined.
	if (member->kind != JsonValue::kNumber || member->number != std::floor(member->number)
		|| member->number < double(low) || member->number > double(high)) {
		*problem = std::string("\"") + name + "\" must be a whole number from " + Number(low)
			+ " to " + Number(high);
		return false;
	}
	*value = int64(member->number);
	return true;
}

}  // namespace

// The suffix match is case-sensitive: "a/out.png" gives "a/out.json", but "out.PNG" gives
// "out.PNG.json".
std::string FrameListPath(const std::string& output)
{
	const std::string suffix = ".png";
	bool hasSuffix = output.size() >= suffix.size()
		&& output.compare(output.size() - suffix.size(), suffix.size(), suffix) == 0;
	return (hasSuffix ? output.substr(0, output.size() - suffix.size()) : output) + ".json";
}

bool FrameListFromDetails(const BMessage& details, size_t count, const std::string& output,
	FrameList* list, std::string* error)
{
	int32 loop = -1;
	// The loop field must be present even without a loop block; a negative value then stands for
	// none.
	if (details.FindInt32(B_TRANSLATOR_EXT_LOOP, &loop) != B_OK) {
		*error = "the add-on told nothing about the frames";
		return false;
	}
	list->loop = loop < 0 ? std::nullopt : std::optional<int32>(loop);
	list->frames.clear();
	for (size_t i = 0; i < count; i++) {
		FrameListEntry entry;
		// Only the base name is stored, because the list lies in the same directory as its frames.
		entry.file = BaseName(FramePngPath(output, i + 1));
		const int32 index = int32(i);
		// The fields are parallel arrays, so entry i of each describes frame i; one gap fails the
		// whole list, leaving the earlier frames in it.
		if (details.FindInt32(B_TRANSLATOR_EXT_FRAME_DELAY, index, &entry.delay) != B_OK
			|| details.FindInt32(B_TRANSLATOR_EXT_FRAME_DISPOSAL, index, &entry.disposal) != B_OK
			|| details.FindInt32(B_TRANSLATOR_EXT_FRAME_LEFT, index, &entry.left) != B_OK
			|| details.FindInt32(B_TRANSLATOR_EXT_FRAME_TOP, index, &entry.top) != B_OK
			|| details.FindInt32(B_TRANSLATOR_EXT_FRAME_WIDTH, index, &entry.width) != B_OK
			|| details.FindInt32(B_TRANSLATOR_EXT_FRAME_HEIGHT, index, &entry.height) != B_OK
			|| details.FindInt32(B_TRANSLATOR_EXT_FRAME_TRANSPARENT, index, &entry.transparent)
				!= B_OK) {
			*error = "the add-on told nothing about frame " + std::to_string(i + 1);
			return false;
		}
		list->frames.push_back(entry);
	}
	return true;
}

std::string FrameListJson(const FrameList& list)
{
	std::string text = "{\"loop\": " + (list.loop ? Number(*list.loop) : std::string("null"))
		+ ", \"width\": " + Number(list.width) + ", \"height\": " + Number(list.height)
		+ ", \"frames\": [";
	for (size_t i = 0; i < list.frames.size(); i++) {
		const FrameListEntry& frame = list.frames[i];
		text += i == 0 ? "\n" : ",\n";
		// Index counts from 1 as the file names do, and the delay is widened before the
		// multiplication: 7 hundredths become 70 ms.
		text += "  {\"index\": " + Number(int64(i) + 1) + ", \"file\": " + JsonString(frame.file)
			+ ", \"delay\": " + Number(frame.delay) + ", \"delay_ms\": "
			+ Number(int64(frame.delay) * 10) + ", \"disposal\": " + Number(frame.disposal)
			+ ", \"left\": " + Number(frame.left) + ", \"top\": " + Number(frame.top)
			+ ", \"width\": " + Number(frame.width) + ", \"height\": " + Number(frame.height)
			+ ", \"transparent\": " + Index(frame.transparent) + "}";
	}
	return text + "\n]}\n";
}

bool ReadFrameList(const std::string& path, const LimitOptions& limits, FrameList* list,
	std::string* error)
{
	// Every problem of the list names it and ends with the status.
	std::string contents;
	if (!ReadInputText(path, limits, &contents, error))
		return false;
	const std::string damaged = ": " + DescribeStatus(B_ILLEGAL_DATA);
	JsonValue root;
	std::string problem;
	if (!ParseJson(contents, &root, &problem)) {
		*error = path + ": not JSON: " + problem + damaged;
		return false;
	}
	const JsonValue* frames = root.Member("frames");
	if (frames == nullptr || frames->kind != JsonValue::kArray) {
		*error = path + ": no \"frames\" list" + damaged;
		return false;
	}
	int64 loop;
	// Absent, null and -1 all end up as no loop, while 0 stays a real count, so what FrameListJson
	// writes reads back the same.
	if (!IntegerMember(root, "loop", -1, 65535, -1, &loop, &problem)) {
		*error = path + ": " + problem + damaged;
		return false;
	}
	list->loop = loop < 0 ? std::nullopt : std::optional<int32>(int32(loop));
	list->frames.clear();
	const std::string directory = DirectoryOf(path);
	// Array order alone sets the frame order, as "index" is not read; an empty array gives an
	// empty list and succeeds.
	for (size_t i = 0; i < frames->items.size(); i++) {
		const JsonValue& item = frames->items[i];
		const JsonValue* name = item.Member("file");
		std::string where = path + ", frame " + std::to_string(i + 1) + ": ";
		if (name == nullptr || name->kind != JsonValue::kString || name->text.empty()) {
			*error = where + "\"file\" must be a file name" + damaged;
			return false;
		}
		FrameListEntry entry;
		// An absolute name is kept; otherwise "a/out.json" with "out-0001.png" gives
		// "a/out-0001.png".
		entry.file = name->text[0] == '/' ? name->text : directory + name->text;
		int64 delay;
		// With no fallback, a missing or null delay is an error, unlike the loop.
		if (!IntegerMember(item, "delay", 0, 65535, std::nullopt, &delay, &problem)) {
			*error = where + problem + damaged;
			return false;
		}
		entry.delay = int32(delay);
		list->frames.push_back(entry);
	}
	return true;
}
