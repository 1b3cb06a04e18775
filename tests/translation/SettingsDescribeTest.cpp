// The settings each built add-on describes, asked through the roster as a
// host asks (B_TRANSLATOR_EXT_DESCRIBE): every key with its type, the names
// of its values, its range, its default and its help, and no field besides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TranslatorExtensions.h"
#include "TranslatorRoster.h"
#include "TypeConstants.h"

namespace {

// One key as a line: "KEY TYPE [names=A|B|...] [range=LOW..HIGH] default=D
// help=TEXT", the default written in the key's own type.
std::string KeyLine(const BMessage& message, const std::string& key)
{
	// The fields of a key share its name as prefix, such as "palette:type" and "palette:default".
	const std::string prefix = key + ":";
	int32 type = 0;
	message.FindInt32((prefix + "type").c_str(), &type);
	std::string line = key;
	switch (type_code(type)) {
		case B_INT32_TYPE: line += " int32"; break;
		case B_BOOL_TYPE: line += " bool"; break;
		case B_RGB_COLOR_TYPE: line += " rgb"; break;
		default: line += " type" + std::to_string(type); break;
	}
	const char* name;
	// Reads names by index until one is not found, giving "names=none|chromakey|alpha"; a key
	// without names adds nothing to the line.
	for (int32 i = 0; message.FindString((prefix + "names").c_str(), i, &name) == B_OK; i++)
		line += (i == 0 ? " names=" : "|") + std::string(name);
	int32 low, high;
	type_code rangeType;
	int32 rangeCount = 0;
	// The range is optional, so its presence is asked first. When present it must hold two values,
	// low then high; values that are not int32 stay out of the line, which then differs from the
	// expected one.
	if (message.GetInfo((prefix + "range").c_str(), &rangeType, &rangeCount) == B_OK) {
		EXPECT_EQ(rangeCount, 2) << key;
		if (message.FindInt32((prefix + "range").c_str(), 0, &low) == B_OK
			&& message.FindInt32((prefix + "range").c_str(), 1, &high) == B_OK)
			line += " range=" + std::to_string(low) + ".." + std::to_string(high);
	}
	if (const char* unit = nullptr; message.FindString((prefix + "unit").c_str(), &unit) == B_OK)
		line += std::string(" unit=") + unit;
	const std::string defaultName = prefix + "default";
	int32 number;
	bool flag;
	const void* data;
	ssize_t size;
	// The default is tried as each type in turn, so the line shows how it is really stored: a bool
	// kept as an int32 would read "default=0", not "default=false", and fail the comparison.
	if (message.FindInt32(defaultName.c_str(), &number) == B_OK)
		line += " default=" + std::to_string(number);
	else if (message.FindBool(defaultName.c_str(), &flag) == B_OK)
		line += flag ? " default=true" : " default=false";
	else if (message.FindData(defaultName.c_str(), B_RGB_COLOR_TYPE, &data, &size) == B_OK) {
		// Colours are raw bytes written as numbers, as in "0,255,255,0"; the loop follows the
		// stored size, so a colour of the wrong length shows up as well.
		line += " default=";
		for (ssize_t i = 0; i < size; i++)
			line += (i == 0 ? "" : ",") + std::to_string(static_cast<const uint8*>(data)[i]);
	} else
		line += " no-default";
	const char* help = "";
	message.FindString((prefix + "help").c_str(), &help);
	return line + " help=" + help;
}

// Expected lines by add-on file stem, in the order in which the add-on lists its keys. A setting
// that is added, moved or reworded in an add-on needs the same change here, help text included.
const std::map<std::string, std::vector<std::string>> kDescribed = {
	{"Wicket",
		{"palette int32 names=websafe|greyscale|optimized|system|best range=0..4 default=0 "
		 "help=colour table: websafe, greyscale, optimized (from the image's colours), system or "
		 "best (fitted by libimagequant)",
			"dither bool default=false help=spread each pixel's colour error to its neighbours "
			"(Floyd-Steinberg)",
			"interlace bool default=false help=store the rows in four interlaced passes",
			"transparency int32 names=none|chromakey|alpha range=0..2 default=2 "
			"help=transparent pixels: none, chromakey (the chromakey colour) or alpha (alpha below "
			"threshold)",
			"threshold int32 range=0..256 default=128 help=with transparency alpha, pixels whose "
			"alpha is below this are transparent",
			"chromakey rgb default=0,255,255,0 help=with transparency chromakey, pixels of this "
			"red, green, blue are transparent",
			"speed int32 range=1..10 default=4 help=with palette best: 1 slowest and best ... 10 "
			"fastest",
			"loop int32 range=-1..65535 default=0 help=animations written: times played again, 0 "
			"forever, -1 no loop block",
			"lossy int32 range=0..200 default=0 help=error the LZW coder may accept for a smaller "
			"file: 0 none ... 200 most",
			"max-size int32 range=0..2147483647 unit=bytes default=0 help=largest file written "
			"(bytes; K, M, G): lossy, then fewer colours, until it fits; 0 none",
			"optimize int32 range=0..3 default=0 help=smaller files, same pixels: 0 as always, 1 "
			"shared and smallest colour tables, 2 also unchanged pixels left and the cheapest "
			"disposal, 3 also LZW resets where they pay"}},
	{"Sorrel",
		{"threshold int32 range=0..256 default=1 help=alpha below which a pixel is written as "
		 "None (0 none, 256 every pixel)"}},
	{"Bramble",
		{"compression int32 range=0..9 default=1 help=zlib compression level of PNG output, 0 "
		 "(fastest) to 9 (smallest)"}},
};

TEST(SettingsDescribeTest, EachAddOnDescribesItsKeysAsAHostSeesThem)
{
	// Set before the add-ons are loaded, so that the settings of whoever runs the tests are not
	// looked up in their own configuration directory and cannot alter the defaults.
	setenv("XDG_CONFIG_HOME", MakeTempDir("settings-describe").c_str(), 1);
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(TRANSKIT_ADDON_DIR), B_OK);
	std::set<std::string> seen;
	// Ids in a fresh roster run from 1 up to the count, so no list of ids has to be fetched.
	for (int32 id = 1; id <= roster.CountTranslators(); id++) {
		const char* path = nullptr;
		const char* stem = nullptr;
		ASSERT_EQ(roster.GetTranslatorFile(id, &path, &stem), B_OK);
		// An add-on without an entry in the table is passed over, so other add-ons in the
		// directory do no harm; the check after the loop covers the reverse, an entry whose add-on
		// was not loaded.
		auto expected = kDescribed.find(stem);
		if (expected == kDescribed.end())
			continue;
		SCOPED_TRACE(stem);
		seen.insert(stem);
		BMessage message;
		// The message is both question and answer: this flag asks for the description, and the
		// add-on's fields are then read from the same message.
		message.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
		ASSERT_EQ(roster.GetConfigurationMessage(id, &message), B_OK);

		std::vector<std::string> lines;
		// Collects the names the message may hold, beginning with the two that belong to no single
		// key: the question itself and the list of keys.
		std::set<std::string> fields = {B_TRANSLATOR_EXT_DESCRIBE, "settings:keys"};
		const char* key;
		for (int32 i = 0; message.FindString("settings:keys", i, &key) == B_OK; i++) {
			lines.push_back(KeyLine(message, key));
			// Names, range and unit are optional, so a field is counted as allowed only if it is
			// there.
			for (const char* field : {":type", ":names", ":range", ":unit", ":default", ":help"}) {
				type_code type;
				int32 count;
				if (message.GetInfo((std::string(key) + field).c_str(), &type, &count) == B_OK)
					fields.insert(std::string(key) + field);
			}
		}
		EXPECT_EQ(lines, expected->second);
		// Nothing but the fields of the keys it names.
		EXPECT_EQ(message.CountNames(), int32(fields.size()));
	}
	EXPECT_EQ(seen.size(), kDescribed.size());
}

}  // namespace
