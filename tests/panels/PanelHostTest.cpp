// The panels as a host gets them: MakeConfig through the loaded add-ons, and
// transkit panel with its actions, JSON lines and PNG.
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "MenuField.h"
#include "PanelTesting.h"
#include "Slider.h"
#include "TestFiles.h"

namespace {

// The JSON line of the view with that name.
std::string LineFor(const std::string& out, const std::string& name)
{
	// Each view has one line of its own. The key includes the closing quote, so looking for "b"
	// does not stop at "box"; if a name occurs twice, the first line wins.
	std::istringstream lines(out);
	std::string line;
	std::string key = "\"name\":\"" + name + "\"";
	while (std::getline(lines, line)) {
		if (line.find(key) != std::string::npos)
			return line;
	}
	// This marks the test failed but does not end it. The empty line returned then makes the
	// caller's own checks fail too.
	ADD_FAILURE() << "no view named " << name << " in\n" << out;
	return "";
}

// The 9 skips the text "frame":[ so that sscanf starts at the first number. A line without four
// numbers fails the test, and the caller still gets a rectangle back.
BRect FrameOf(const std::string& line)
{
	BRect frame;
	size_t at = line.find("\"frame\":[");
	if (at == std::string::npos
		|| sscanf(line.c_str() + at + 9, "%f,%f,%f,%f", &frame.left, &frame.top, &frame.right,
			   &frame.bottom)
			!= 4)
		ADD_FAILURE() << "no frame in " << line;
	return frame;
}

bool Has(const std::string& line, const std::string& part)
{
	return line.find(part) != std::string::npos;
}

// Each test gets a settings directory of its own, so nothing saved by one test shows up in
// another. Within a test, successive runs share it, which is how a later run can read what an
// earlier one saved.
class PanelHostTest : public testing::Test {
protected:
	void SetUp() override
	{
		fSettings = MakeTempDir("panel-host");
		fEnvironment = {"XDG_CONFIG_HOME=" + fSettings};
	}

	// The arguments are taken by value because "panel" is put in front of them. The environment
	// goes to the command alone and leaves this process unchanged.
	CommandResult Panel(std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), "panel");
		return RunTranskit(arguments, "", fEnvironment);
	}

	std::string fSettings;
	std::vector<std::string> fEnvironment;
};

TEST_F(PanelHostTest, MakeConfigGivesEachAddOnsPanelWithItsExtent)
{
	for (const char* name : {"Wicket", "Sorrel"}) {
		SCOPED_TRACE(name);
		// The add-on is loaded into this process, so the directory must be set here and not
		// through fEnvironment.
		setenv("XDG_CONFIG_HOME", fSettings.c_str(), 1);
		LoadedAddOn addOn(name);
		ASSERT_TRUE(addOn.IsLoaded());
		BView* view = nullptr;
		BRect extent;
		ASSERT_EQ(addOn.MakeConfig(nullptr, &view, &extent), B_OK);
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(extent, view->Bounds());
		EXPECT_NE(extent, BRect(0, 0, 200, 300));
		EXPECT_NE(dynamic_cast<BSlider*>(view->FindView("threshold")), nullptr);
		delete view;  // while the add-on that made it is still loaded
		// Without a place to put the view, the call must return an error.
		EXPECT_EQ(addOn.MakeConfig(nullptr, nullptr, &extent), B_BAD_VALUE);
	}
}

TEST_F(PanelHostTest, JsonShowsTheDefaultPanel)
{
	CommandResult result = Panel({"Wicket", "--json"});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	std::string root = LineFor(result.out, "GIF Translator");
	EXPECT_TRUE(Has(root, "\"class\":\"ConfigView\""));
	EXPECT_TRUE(Has(LineFor(result.out, "palette"), "\"value\":\"Web Safe\""));
	// A menu's line lists its items besides its current value, so an item that is not chosen can
	// be checked as well.
	EXPECT_TRUE(Has(LineFor(result.out, "palette"), "{\"label\":\"System\",\"message\":\"PALW\""));
	EXPECT_TRUE(Has(LineFor(result.out, "dithered"), "\"value\":0"));
	EXPECT_TRUE(Has(LineFor(result.out, "Alpha Threshold"), "\"value\":1"));
	EXPECT_TRUE(Has(LineFor(result.out, "None"), "\"value\":0"));
	// Text controls report their values as quoted strings, check boxes, radio buttons and sliders
	// as bare numbers.
	EXPECT_TRUE(Has(LineFor(result.out, "r"), "\"value\":\"0\""));
	EXPECT_TRUE(Has(LineFor(result.out, "b"), "\"value\":\"255\""));
	std::string slider = LineFor(result.out, "threshold");
	EXPECT_TRUE(Has(slider, "\"value\":128"));
	EXPECT_TRUE(Has(slider, "\"limits\":[\"1\",\"255\"],\"hashMarks\":5"));
	EXPECT_TRUE(Has(LineFor(result.out, "title"), "\"font\":[\"DejaVu Sans\",\"Bold\""));

	// The geometry as a script reads it.
	BRect view = FrameOf(root);
	BRect box = FrameOf(LineFor(result.out, "box"));
	BRect blue = FrameOf(LineFor(result.out, "b"));
	// Frames are relative to the parent view: blue.right is measured from the box's left edge, so
	// it is compared with the box's width and not with the panel's.
	EXPECT_FLOAT_EQ(view.Width(), box.Width() + 16);
	EXPECT_FLOAT_EQ(box.Width() - blue.right, 10);
	// Building the panel saves nothing.
	EXPECT_TRUE(ReadFileBytes(fSettings + "/transkit/KX_Wicket").empty());
}

TEST_F(PanelHostTest, ActionsGoThroughTheControlsIntoTheSettings)
{
	CommandResult result = Panel({"Wicket", "--json", "--do", "select palette=Optimized", "--do",
		"check dithered=on", "--do", "check interlaced=on", "--do", "radio Chromakey", "--do",
		"type g=12", "--do", "slide threshold=200"});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	EXPECT_TRUE(Has(LineFor(result.out, "palette"), "\"value\":\"Optimized\""));
	EXPECT_TRUE(Has(LineFor(result.out, "dithered"), "\"value\":1"));
	EXPECT_TRUE(Has(LineFor(result.out, "Chromakey"), "\"value\":1"));
	// Alpha Threshold was on by default; choosing Chromakey has to turn it off.
	EXPECT_TRUE(Has(LineFor(result.out, "Alpha Threshold"), "\"value\":0"));
	EXPECT_TRUE(Has(LineFor(result.out, "g"), "\"value\":\"12\""));
	EXPECT_TRUE(Has(LineFor(result.out, "threshold"), "\"value\":200"));

	// Each change was handled by the panel and saved as the record then stood.
	std::vector<uint8> file = ReadFileBytes(fSettings + "/transkit/KX_Wicket");
	// The record is 20 bytes: three little-endian 32-bit numbers, the chroma key's r, g, b and a
	// zero, then one byte each for interlace and dither and two of padding. Only g was typed, so r
	// and b keep their defaults 0 and 255.
	const std::vector<uint8> expected = {1, 0, 0, 0,  // transparency: chroma key
		2, 0, 0, 0,  // palette: optimized
		200, 0, 0, 0,  // threshold
		0, 12, 255, 0,  // chroma key
		1, 1, 0, 0};  // interlace, dither, padding
	EXPECT_EQ(file, expected);

	// The next run reads the saved settings.
	CommandResult next = Panel({"Wicket", "--json"});
	ASSERT_EQ(next.exitCode, 0) << next.err;
	EXPECT_TRUE(Has(LineFor(next.out, "palette"), "\"value\":\"Optimized\""));
	EXPECT_TRUE(Has(LineFor(next.out, "g"), "\"value\":\"12\""));
}

TEST_F(PanelHostTest, ASettingThatCannotBeSavedIsToldAndNothingIsCreated)
{
	// HOME or XDG_CONFIG_HOME pointing into a directory that does not exist:
	// nothing of it is created, the panel still shows (and for this run
	// keeps) the change, and a warning names the directory. An existing
	// home gets its .config/transkit, quietly.
	std::string gone = fSettings + "/gone";
	// This directory is made, while the one called gone stays a mere path.
	std::string home = fSettings + "/home";
	ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
	// The directory named as missing differs: HOME itself must exist, so the first case names
	// gone/home, but for XDG_CONFIG_HOME it is the parent, so the second names gone.
	const struct {
		const char* what;
		std::vector<std::string> environment;
		std::string warning;  // "" when the save succeeds
	} cases[] = {
		{"a missing home", {"HOME=" + gone + "/home", "XDG_CONFIG_HOME="},
			"transkit: warning: Wicket: could not save the settings in " + gone
				+ "/home/.config/transkit: " + gone
				+ "/home does not exist; they are kept for this run only\n"},
		{"an XDG_CONFIG_HOME whose parent is missing",
			{"HOME=" + home, "XDG_CONFIG_HOME=" + gone + "/config"},
			"transkit: warning: Wicket: could not save the settings in " + gone
				+ "/config/transkit: " + gone
				+ " does not exist; they are kept for this run only\n"},
		{"an existing home", {"HOME=" + home, "XDG_CONFIG_HOME="}, ""},
	};
	for (const auto& one : cases) {
		SCOPED_TRACE(one.what);
		// Called directly because Panel would pass the fixture's own XDG_CONFIG_HOME.
		CommandResult result = RunTranskit(
			{"panel", "Wicket", "--json", "--do", "check dithered=on"}, "", one.environment);
		EXPECT_EQ(result.exitCode, 0) << result.err;
		// Compared whole, so a successful save must leave the error output empty.
		EXPECT_EQ(result.err, one.warning);
		EXPECT_TRUE(Has(LineFor(result.out, "dithered"), "\"value\":1"));
		struct stat info;
		EXPECT_NE(stat(gone.c_str(), &info), 0) << "created " << gone;
		// Read in every case: the second has a usable HOME, and the settings must not end up there
		// instead. The case that does save has to stay last, or its file would be found by the
		// others.
		std::vector<uint8> saved = ReadFileBytes(home + "/.config/transkit/KX_Wicket");
		if (one.warning.empty()) {
			ASSERT_EQ(saved.size(), 20u);
			// Interlace is byte 16, after the three numbers and the chroma key, and dither is byte
			// 17.
			EXPECT_EQ(saved[17], 1) << "dither";
		} else {
			EXPECT_TRUE(saved.empty());
		}
	}
}

TEST_F(PanelHostTest, SettingsGivenToTheSorrelPanel)
{
	CommandResult result = Panel({"Sorrel", "--json", "--set", "threshold=200"});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	std::string slider = LineFor(result.out, "threshold");
	EXPECT_TRUE(Has(slider, "\"value\":200"));
	EXPECT_TRUE(Has(slider, "\"label\":\"Alpha Threshold\""));
	// Without --json, an outline a person reads.
	CommandResult outline = Panel({"Sorrel", "--set", "threshold=7"});
	ASSERT_EQ(outline.exitCode, 0) << outline.err;
	// Position 0 means the outline opens with the root view. The text stops before the bottom
	// coordinate, which is left unchecked.
	EXPECT_EQ(outline.out.find("ConfigView \"XPM Translator\" (0, 0, 200, "), 0u) << outline.out;
	EXPECT_TRUE(Has(outline.out, "\n  BSlider \"threshold\" (8, "));
	EXPECT_TRUE(Has(outline.out, "value 7 of 1..255"));
	// 300 is beyond the slider's limit; it is brought down to 255 and the run still succeeds.
	CommandResult slid = Panel({"Sorrel", "--json", "--do", "slide threshold=300"});
	ASSERT_EQ(slid.exitCode, 0) << slid.err;
	EXPECT_TRUE(Has(LineFor(slid.out, "threshold"), "\"value\":255"));
}

TEST_F(PanelHostTest, PngShowsThePanelAtItsSize)
{
	for (const char* name : {"Wicket", "Sorrel"}) {
		SCOPED_TRACE(name);
		std::string png = fSettings + "/" + name + ".png";
		CommandResult result = Panel({name, "--json", "--png", png});
		ASSERT_EQ(result.exitCode, 0) << result.err;
		// The first JSON line is the panel itself, so no name is needed to find it.
		BRect view = FrameOf(result.out.substr(0, result.out.find('\n')));
		cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
		// Cairo reports a failed load through the surface's status and not by a null pointer, so
		// this comes before any use of the image.
		ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
		// A rectangle's width is right minus left and both edge pixels belong to it, so a width of
		// 200 takes 201 pixels. A part pixel counts as a whole one: 200.5 gives 202.
		EXPECT_EQ(cairo_image_surface_get_width(image), int(std::ceil(view.Width())) + 1);
		EXPECT_EQ(cairo_image_surface_get_height(image), int(std::ceil(view.Height())) + 1);
		// Not one flat colour: something was drawn.
		cairo_surface_flush(image);
		const uint8* data = cairo_image_surface_get_data(image);
		int stride = cairo_image_surface_get_stride(image);
		int height = cairo_image_surface_get_height(image);
		// Compares the first pixel of each row, and the one 40 bytes or 10 pixels in, with the top
		// left pixel. The second column is needed because the controls start 8 from the left edge.
		// The loop stops at the first difference.
		bool varied = false;
		for (int y = 0; y < height && !varied; y++)
			varied = memcmp(data + y * stride, data, 4) != 0
				|| memcmp(data + y * stride + 40, data, 4) != 0;
		EXPECT_TRUE(varied);
		cairo_surface_destroy(image);
	}
}

TEST_F(PanelHostTest, BadActionsAreReported)
{
	// Exit code 2 goes with arguments refused as written, such as an unknown action or a missing
	// value. Code 1 goes with a well-formed request for an item, control or add-on that is not
	// there or is of another kind. An unknown palette is therefore 1 through --do select but 2
	// through --set.
	const struct {
		std::vector<std::string> arguments;
		int exitCode;
		const char* message;
	} cases[] = {
		{{"Wicket", "--do", "press palette"}, 2, "unknown action"},
		{{"Wicket", "--do", "select palette"}, 2, "needs NAME=VALUE"},
		{{"Wicket", "--do", "slide threshold=many"}, 2, "needs a number"},
		{{"Wicket", "--do", "check dithered=maybe"}, 2, "on or off"},
		{{"Wicket", "--do", "select palette=Sepia"}, 1, "no item 'Sepia'"},
		{{"Wicket", "--do", "radio Sometimes"}, 1, "no control named 'Sometimes'"},
		{{"Wicket", "--do", "check palette=on"}, 1, "is a BMenuField, not a check box"},
		{{"Sorrel", "--do", "type g=1"}, 1, "no control named 'g'"},
		{{"--json"}, 2, "need ADDON"},
		{{"Nothing"}, 1, "no add-on named Nothing"},
		{{"Wicket", "--set", "palette=sepia"}, 2, "'sepia' is not websafe, greyscale"},
	};
	for (const auto& c : cases) {
		// All cases run on the same settings directory, so the one check after the loop covers
		// every Wicket case.
		CommandResult result = Panel(c.arguments);
		EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
		EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
	}
	// A failed action saves nothing after it.
	EXPECT_TRUE(ReadFileBytes(fSettings + "/transkit/KX_Wicket").empty());
}

}  // namespace
