// identify tells what the add-on found: one human line and JSON fields.
#include <gtest/gtest.h>

#include "CliSupport.h"

namespace {

class Identify : public CliTest { };

}  // namespace

// Compares whole output where it can, so the wording, the order of the fields and the order of the
// files, which is that of the arguments, are all fixed here. A change to any of them in identify
// needs a change here too.
TEST_F(Identify, TellsWhatTheAddOnFound)
{
	std::string cpp = SourcePath("samples/xpm-cpp2.xpm");
	std::string clear = SourcePath("samples/xpm-transparency.xpm");
	std::string bits = File("in.bits", SmallBits());
	CommandResult text = RunTranskit({"identify", cpp, clear, bits});
	EXPECT_EQ(text.exitCode, 0) << text.err;
	EXPECT_EQ(text.out,
		cpp
			+ ": XPM image ('XPM ', group 'bits', image/x-xpm) by Sorrel, quality 1.0, capability"
			  " 1.0, 16 x 16, 1 frame, 32 colours, 2 chars per pixel, opaque\n"
			+ clear
			+ ": XPM image ('XPM ', group 'bits', image/x-xpm) by Sorrel, quality 1.0,"
			  " capability 1.0, 9 x 9, 1 frame, 3 colours, 1 char per pixel, transparent\n"
			+ bits
			+ ": Be Bitmap Format, type 8200 ('bits', group 'bits', image/x-be-bitmap) by"
			  " Bramble, quality 0.4, capability 0.6, 1 x 2, 1 frame\n");

	CommandResult json = RunTranskit({"identify", "--json", cpp});
	EXPECT_EQ(json.out,
		"{\"file\":\"" + cpp
			+ "\",\"status\":0,\"addon\":\"Sorrel\",\"type\":\"XPM \","
			  "\"group\":\"bits\",\"quality\":1.0,\"capability\":1.0,\"name\":\"XPM image\","
			  "\"mime\":\"image/x-xpm\",\"width\":16,\"height\":16,\"frames\":1,\"colors\":32,"
			  "\"transparent\":false,\"chars_per_pixel\":2}\n");

	// An animation's loop and running time, a GIF's interlace.
	std::string animated = SourcePath("samples/animated.gif");
	std::string interlaced = SourcePath("samples/interlaced.gif");
	CommandResult gif = RunTranskit({"identify", animated, interlaced});
	EXPECT_EQ(gif.out,
		animated
			+ ": GIF image ('GIF ', group 'bits', image/gif) by Wicket, quality 1.0,"
			  " capability 1.0, 24 x 24, 4 frames, 4 colours, transparent, not interlaced,"
			  " loops forever, 1.70 s\n"
			+ interlaced
			+ ": GIF image ('GIF ', group 'bits', image/gif) by Wicket, quality 1.0,"
			  " capability 1.0, 40 x 30, 1 frame, 8 colours, opaque, interlaced\n");
	CommandResult gifJson = RunTranskit({"identify", "--json", animated});
	// Just the end of the line is compared, but up to the closing brace, so no field may follow
	// the duration. The 1700 ms here are the 1.70 s of the text form, and loop 0 is its "loops
	// forever".
	EXPECT_NE(gifJson.out.find(
				  ",\"width\":24,\"height\":24,\"frames\":4,\"colors\":4,"
				  "\"transparent\":true,\"interlaced\":false,\"loop\":0,\"duration_ms\":1700}\n"),
		std::string::npos)
		<< gifJson.out;

	// Details come from the add-on that identified the file alone, whichever
	// add-ons are loaded and in whatever order.
	for (const std::string addOns : {"Wicket:Sorrel", "Sorrel:Wicket", "Sorrel"}) {
		std::string list;
		// Turns the short names into a colon-separated list of paths. For "Wicket:Sorrel" the
		// first colon is at 6, which gives "Wicket" and a new start of 7; then no colon is found,
		// substr takes the rest, and start becomes the full length, which ends the loop.
		for (size_t start = 0; start < addOns.size();) {
			size_t colon = addOns.find(':', start);
			std::string name = addOns.substr(start, colon - start);
			list
				+= (list.empty() ? "" : ":") + std::string(TRANSKIT_ADDON_DIR) + "/" + name + ".so";
			start = colon == std::string::npos ? addOns.size() : colon + 1;
		}
		CommandResult bitsJson
			= RunTranskit({"identify", "--json", bits}, "", {"TRANSKIT_ADDONS=" + list});
		// One answer, never two add-ons' fields on one line.
		size_t width = bitsJson.out.find("\"width\":");
		// Searches again from just after the first hit. If there was no "width" at all, npos + 1
		// wraps to 0 and the search from the beginning finds nothing either, so a line without the
		// field passes.
		EXPECT_EQ(bitsJson.out.find("\"width\":", width + 1), std::string::npos) << bitsJson.out;
		// True for "Sorrel:Wicket" and for "Sorrel". With Wicket first, the check for doubled
		// fields above is the only one made.
		if (addOns.compare(0, 6, "Sorrel") == 0) {
			EXPECT_NE(bitsJson.out.find("\"addon\":\"Sorrel\""), std::string::npos);
			EXPECT_NE(bitsJson.out.find("\"width\":1,\"height\":2,\"frames\":1}"),
				std::string::npos)
				<< addOns << ": " << bitsJson.out;
		}
	}
}
