// The panels in real windows: an Xvfb display started by the test, the
// windows of transkit panel --window and transkit prefs driven with xdotool
// as a user would, the settings file checked after each change against the
// same actions done off screen, screenshots (xwd, read back through
// ImageMagick) against the off-screen PNG of the same state, and closing.
#include <cairo.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string Quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

// Runs a shell command; returns its standard output, sets *status.
std::string Shell(const std::string& command, int* status = nullptr)
{
	FILE* pipe = popen(command.c_str(), "r");
	std::string out;
	char buffer[4096];
	size_t count;
	while (pipe != nullptr && (count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		out.append(buffer, count);
	int code = pipe != nullptr ? pclose(pipe) : -1;
	if (status != nullptr)
		*status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
	return out;
}

bool HaveProgram(const char* name)
{
	int status = 0;
	Shell(std::string("command -v ") + name + " >/dev/null 2>&1", &status);
	return status == 0;
}

struct Frame {
	float left = 0, top = 0, right = 0, bottom = 0;
	float CentreX() const { return (left + right) / 2; }
	float CentreY() const { return (top + bottom) / 2; }
};

// The frame of the view at path in window coordinates, from --json lines.
Frame WindowFrame(const std::string& json, const std::string& path)
{
	Frame frame;
	std::string prefix;
	std::istringstream parts(path);
	std::string part;
	bool found = false;
	while (std::getline(parts, part, '/')) {
		prefix = prefix.empty() ? part : prefix + "/" + part;
		size_t at = json.find("{\"path\":\"" + prefix + "\"");
		size_t frameAt = at == std::string::npos ? at : json.find("\"frame\":[", at);
		Frame f;
		found = frameAt != std::string::npos
			&& sscanf(json.c_str() + frameAt + 9, "%f,%f,%f,%f", &f.left, &f.top, &f.right,
				   &f.bottom)
				== 4;
		if (!found)
			break;
		frame = Frame{frame.left + f.left, frame.top + f.top, frame.left + f.right,
			frame.top + f.bottom};
	}
	EXPECT_TRUE(found) << "no frame for " << path;
	return frame;
}

struct Image {
	int width = 0;
	int height = 0;
	std::vector<uint32> pixels;  // 0xRRGGBB
};

Image ReadPng(const std::string& path)
{
	Image image;
	cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
	if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
		image.width = cairo_image_surface_get_width(surface);
		image.height = cairo_image_surface_get_height(surface);
		const unsigned char* data = cairo_image_surface_get_data(surface);
		int stride = cairo_image_surface_get_stride(surface);
		for (int y = 0; y < image.height; y++) {
			const uint32* row = reinterpret_cast<const uint32*>(data + y * stride);
			for (int x = 0; x < image.width; x++)
				image.pixels.push_back(row[x] & 0xFFFFFF);
		}
	}
	cairo_surface_destroy(surface);
	return image;
}

// Pixels of a at (dx, dy) that differ from b, over b's width x height less
// the last column and row when trim (where a view ends part-way into a
// pixel, that pixel depends on what lies beneath).
int DifferingPixels(const Image& a, const Image& b, int dx = 0, int dy = 0, bool trim = false)
{
	int width = b.width - (trim ? 1 : 0);
	int height = b.height - (trim ? 1 : 0);
	if (a.width < dx + width || a.height < dy + height)
		return -1;
	int differing = 0;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (a.pixels[size_t((y + dy) * a.width + x + dx)] != b.pixels[size_t(y * b.width + x)])
				differing++;
		}
	}
	return differing;
}

class PanelWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		for (const char* program : {"Xvfb", "xdotool", "xwd", "convert"}) {
			if (!HaveProgram(program))
				GTEST_SKIP() << program << " is not installed (see tools/packages.txt)";
		}
		fDirectory = MakeTempDir("panel-window");
		// Where no X server can start, the off-screen tests still run.
		if (!_StartServer())
			GTEST_SKIP() << "Xvfb did not start";
	}

	void TearDown() override
	{
		if (fApp > 0) {
			kill(fApp, SIGTERM);  // only when the test failed
			waitpid(fApp, nullptr, 0);
		}
		if (fServer > 0) {
			kill(fServer, SIGTERM);
			waitpid(fServer, nullptr, 0);
		}
	}

	// Xvfb picks a free display number itself and writes it to a pipe.
	bool _StartServer()
	{
		int fds[2];
		if (pipe(fds) != 0)
			return false;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
		std::vector<std::string> words = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24",
			"-nolisten", "tcp", "-noreset"};
		std::vector<char*> argv;
		for (std::string& word : words)
			argv.push_back(word.data());
		argv.push_back(nullptr);
		int spawned = posix_spawnp(&fServer, "Xvfb", &actions, nullptr, argv.data(), environ);
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		if (spawned != 0) {
			close(fds[0]);
			fServer = -1;
			return false;
		}
		std::string number;
		char c;
		while (read(fds[0], &c, 1) == 1 && c != '\n')
			number += c;
		close(fds[0]);
		if (number.empty())
			return false;
		fDisplay = ":" + number;
		return true;
	}

	std::string Environment(const std::string& settings) const
	{
		return "DISPLAY=" + fDisplay + " XDG_CONFIG_HOME=" + Quote(settings) + " ";
	}

	// Starts transkit with arguments on the display, its output in a file.
	void StartApp(const std::vector<std::string>& arguments)
	{
		fAppOut = fDirectory + "/app.out";
		std::string command
			= "exec env " + Environment(fDirectory + "/settings") + " " + Quote(TRANSKIT_BINARY);
		for (const std::string& argument : arguments)
			command += " " + Quote(argument);
		command += " >" + Quote(fAppOut) + " 2>" + Quote(fDirectory + "/app.err");
		const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
		ASSERT_EQ(
			posix_spawn(&fApp, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
	}

	// Waits for the process to end; its exit code, or -1 after the timeout.
	int WaitForApp(double seconds)
	{
		auto end = Clock::now() + std::chrono::duration<double>(seconds);
		while (Clock::now() < end) {
			int status = 0;
			if (waitpid(fApp, &status, WNOHANG) == fApp) {
				fApp = -1;
				return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return -1;
	}

	std::string FindWindow(const std::string& title)
	{
		std::string id = Shell("DISPLAY=" + fDisplay
			+ " timeout 10 xdotool search --sync "
			  "--onlyvisible --name "
			+ Quote("^" + title + "$") + " 2>/dev/null | head -1");
		while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
			id.pop_back();
		return id;
	}

	void Xdo(const std::string& arguments)
	{
		int status = 0;
		Shell("DISPLAY=" + fDisplay + " xdotool " + arguments + " 2>/dev/null", &status);
		EXPECT_EQ(status, 0) << "xdotool " << arguments;
	}

	void Click(const std::string& window, float x, float y)
	{
		Xdo("mousemove --window " + window + " " + std::to_string(int(x)) + " "
			+ std::to_string(int(y)) + " click 1");
	}

	Image Screenshot(const std::string& window)
	{
		std::string path = fDirectory + "/shot.png";
		Shell("DISPLAY=" + fDisplay + " xwd -silent -id " + window + " | convert xwd:- "
			+ Quote(path));
		return ReadPng(path);
	}

	// The settings file that the same actions leave when done off screen,
	// and the PNG of that state (with the focus given to focus, if any), of
	// the panel of addOn (only the GIF add-on keeps a settings file).
	std::vector<uint8> OffScreen(const std::vector<std::string>& actions,
		const std::string& focus = "", Image* png = nullptr, const std::string& addOn = "Wicket")
	{
		std::string settings = MakeTempDir("panel-window-oracle");
		std::string command = "env " + Environment(settings) + " DISPLAY= " + Quote(TRANSKIT_BINARY)
			+ " panel " + Quote(addOn);
		for (const std::string& action : actions)
			command += " --do " + Quote(action);
		if (!focus.empty())
			command += " --do " + Quote("focus " + focus);
		if (png != nullptr)
			command += " --png " + Quote(settings + "/panel.png");
		int status = 0;
		Shell(command + " >/dev/null", &status);
		EXPECT_EQ(status, 0) << command;
		if (png != nullptr)
			*png = ReadPng(settings + "/panel.png");
		if (addOn != "Wicket")
			return {};
		return ReadFileBytes(settings + "/transkit/KX_Wicket");
	}

	// Waits until the window's settings file holds the bytes wanted.
	bool SettingsBecome(const std::vector<uint8>& wanted)
	{
		std::string path = fDirectory + "/settings/transkit/KX_Wicket";
		auto end = Clock::now() + std::chrono::seconds(5);
		while (Clock::now() < end) {
			if (access(path.c_str(), R_OK) == 0 && ReadFileBytes(path) == wanted)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}

	// Waits until the window shows what the image holds.
	bool ShowsImage(const std::string& window, const Image& wanted, int dx = 0, int dy = 0,
		bool trim = false)
	{
		auto end = Clock::now() + std::chrono::seconds(5);
		int differing = -1;
		while (Clock::now() < end) {
			differing = DifferingPixels(Screenshot(window), wanted, dx, dy, trim);
			if (differing == 0)
				return true;
		}
		ADD_FAILURE() << differing << " pixels differ";
		return false;
	}

	std::string fDirectory;
	std::string fDisplay;
	pid_t fServer = -1;
	pid_t fApp = -1;
	std::string fAppOut;
};

TEST_F(PanelWindowTest, EveryGifControlByMouseAndKeyboard)
{
	CommandResult layout = RunTranskit({"panel", "Wicket", "--json"}, "",
		{"XDG_CONFIG_HOME=" + MakeTempDir("panel-window-layout")});
	ASSERT_EQ(layout.exitCode, 0) << layout.err;
	const std::string& json = layout.out;

	StartApp({"panel", "Wicket", "--window", "--json"});
	std::string window = FindWindow("GIF Translator");
	ASSERT_FALSE(window.empty()) << "no window";

	Image initial;
	OffScreen({}, "", &initial);
	EXPECT_TRUE(ShowsImage(window, initial));

	// By mouse: each control, the settings file after each change.
	std::vector<std::string> done;
	Frame dithered = WindowFrame(json, "GIF Translator/dithered");
	Click(window, dithered.left + 5, dithered.CentreY());
	done.push_back("check dithered=on");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "dither check box";

	Frame chromakey = WindowFrame(json, "GIF Translator/box/Chromakey");
	Click(window, chromakey.left + 5, chromakey.CentreY());
	done.push_back("radio Chromakey");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "Chromakey radio button";

	// The menu pops up under the field: rows of the line height + 4 (the
	// field is the line height + 6 tall), 2 below its top.
	Frame palette = WindowFrame(json, "GIF Translator/palette");
	Click(window, palette.right - 8, palette.CentreY());
	float row = palette.bottom - palette.top - 6 + 4;
	Click(window, palette.right - 20, palette.bottom + 2 + row * 2.5f);
	done.push_back("select palette=Optimized");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "palette menu";

	// A click past the bar's end takes the slider to its maximum.
	Frame slider = WindowFrame(json, "GIF Translator/box/threshold");
	Click(window, slider.right - 1, slider.top + 8);
	done.push_back("slide threshold=255");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "slider";
	// Clicks move no focus: the window shows what the same actions draw off
	// screen.
	Image afterClicks;
	OffScreen(done, "", &afterClicks);
	EXPECT_TRUE(ShowsImage(window, afterClicks)) << "after the clicks";

	Frame g = WindowFrame(json, "GIF Translator/box/g");
	Click(window, g.right - 3, g.CentreY());
	Xdo("key End BackSpace BackSpace BackSpace");
	Xdo("type 7");
	Xdo("key Return");
	done.push_back("type g=7");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "text control by mouse";

	// By keyboard. Tab order: palette, interlaced, dithered, None, Chromakey,
	// r, g, b, Alpha Threshold, threshold; the click left the focus in g.
	Xdo("key Tab Tab Tab Tab Tab");  // b, Alpha Threshold, threshold, palette, interlaced
	Xdo("key space");
	done.push_back("check interlaced=on");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "check box by Space";

	Xdo("key Tab Tab Tab Tab Tab");  // dithered, None, Chromakey, r, g
	Xdo("type 12");
	Xdo("key Return");
	done.push_back("type g=12");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "typing into g";

	Xdo("key Tab Tab Tab");  // b, Alpha Threshold, threshold
	Xdo("key Home");
	done.push_back("slide threshold=1");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "slider Home";
	Xdo("key Right Right");
	done.push_back("slide threshold=3");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "slider arrows";

	Xdo("key shift+Tab");  // Alpha Threshold
	Xdo("key space");
	done.push_back("radio Alpha Threshold");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "radio button by Space";

	for (int i = 0; i < 8; i++)
		Xdo("key shift+Tab");  // back to palette
	Xdo("key space");
	Xdo("key Down Return");  // from Optimized to System
	done.push_back("select palette=System");
	EXPECT_TRUE(SettingsBecome(OffScreen(done))) << "menu by keyboard";

	Image keyboardState;
	OffScreen(done, "palette", &keyboardState);
	EXPECT_TRUE(ShowsImage(window, keyboardState)) << "the focused menu field";
	// Unmapped and mapped again, the window has lost its contents (Xvfb keeps
	// no backing store) and draws them again on the expose.
	Xdo("windowunmap --sync " + window);
	Xdo("windowmap --sync " + window);
	EXPECT_TRUE(ShowsImage(window, keyboardState)) << "after an expose";

	// The next translation uses what the window saved.
	std::string out = fDirectory + "/out.gif";
	std::string oracleOut = fDirectory + "/oracle.gif";
	std::string oracleSettings = MakeTempDir("panel-window-translate");
	ASSERT_EQ(mkdir((oracleSettings + "/transkit").c_str(), 0700), 0);
	WriteFileBytes(oracleSettings + "/transkit/KX_Wicket", OffScreen(done));
	int status = 0;
	Shell("XDG_CONFIG_HOME=" + Quote(fDirectory + "/settings") + " " + Quote(TRANSKIT_BINARY)
			+ " translate --to gif " + Quote(SourcePath("samples/sunset.bits")) + " " + Quote(out),
		&status);
	ASSERT_EQ(status, 0);
	Shell("XDG_CONFIG_HOME=" + Quote(oracleSettings) + " " + Quote(TRANSKIT_BINARY)
			+ " translate --to gif " + Quote(SourcePath("samples/sunset.bits")) + " "
			+ Quote(oracleOut),
		&status);
	EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(oracleOut));
	// ... and not the defaults: the palette chosen in the window is in force.
	std::string plainOut = fDirectory + "/plain.gif";
	Shell("XDG_CONFIG_HOME=" + Quote(MakeTempDir("panel-window-defaults")) + " "
			+ Quote(TRANSKIT_BINARY) + " translate --to gif "
			+ Quote(SourcePath("samples/sunset.bits")) + " " + Quote(plainOut),
		&status);
	EXPECT_NE(ReadFileBytes(out), ReadFileBytes(plainOut));

	// Closing the window ends transkit, which prints the final tree.
	Shell("DISPLAY=" + fDisplay + " " + Quote(X_CLOSE_WINDOW) + " " + window);
	EXPECT_EQ(WaitForApp(5), 0) << Shell("cat " + Quote(fDirectory + "/app.err"));
	std::string final = Shell("cat " + Quote(fAppOut));
	EXPECT_NE(final.find("\"value\":\"System\""), std::string::npos) << final;
	EXPECT_NE(final.find("\"value\":\"12\""), std::string::npos) << final;
}

// The JSON line of the view at path in a --json tree.
std::string TreeLine(const std::string& json, const std::string& path)
{
	size_t at = json.find("{\"path\":\"" + path + "\"");
	return at == std::string::npos ? std::string() : json.substr(at, json.find('\n', at) - at);
}

// The JPEG and WebP panels in their windows: each drawn as off screen, a
// check box, a menu and sliders worked by mouse and keyboard, the window
// showing after each what the same actions draw off screen, and the tree
// printed at the close holding the values set. (These add-ons keep their
// settings in memory: the panel unit tests show translations using them.)
TEST_F(PanelWindowTest, JpegAndWebpPanelsByMouseAndKeyboard)
{
	struct Step {
		const char* path;  // the control clicked, below the panel; null: keys only
		float x, y;  // where: a fraction of its width and height, or past its end
		const char* keys;  // then these keys, if any
		const char* action;  // what panel --do makes of it
		const char* focus;  // the control then focused, if any
		const char* value;  // its value in the printed tree
	};
	const struct {
		const char* addOn;
		const char* title;
		std::vector<Step> steps;
	} panels[] = {
		{"Juniper", "JPEG Translator",
			{{"progressive", 0.05f, 0.5f, nullptr, "check progressive=on", nullptr, "1"},
				{"quality", -1, 8, nullptr, "slide quality=1", nullptr, "1"},
				{nullptr, 0, 0, "Tab End", "slide quality=100", "quality", "100"},
				{nullptr, 0, 0, "Tab Tab space", "check subsampling=on", "subsampling", "1"}}},
		{"Willow", "WebP Translator",
			{{"lossless", 0, 0, nullptr, "select lossless=Lossy", nullptr, "\"Lossy\""},
				{"method", 2, 8, nullptr, "slide method=6", nullptr, "6"},
				{nullptr, 0, 0, "Tab Tab Home", "slide quality=0", "quality", "0"}}},
	};
	for (const auto& panel : panels) {
		SCOPED_TRACE(panel.addOn);
		CommandResult layout = RunTranskit({"panel", panel.addOn, "--json"});
		ASSERT_EQ(layout.exitCode, 0) << layout.err;
		StartApp({"panel", panel.addOn, "--window", "--json"});
		std::string window = FindWindow(panel.title);
		ASSERT_FALSE(window.empty()) << "no window";
		Image initial;
		OffScreen({}, "", &initial, panel.addOn);
		EXPECT_TRUE(ShowsImage(window, initial)) << "as opened";

		std::vector<std::string> done;
		for (const Step& step : panel.steps) {
			SCOPED_TRACE(step.action);
			if (step.path != nullptr) {
				Frame frame = WindowFrame(layout.out, std::string(panel.title) + "/" + step.path);
				if (std::string(step.action).rfind("select ", 0) == 0) {
					// The menu pops up under the field, rows of the line
					// height + 4 (the field is the line height + 6 tall), 2
					// below its top; the first row is the first choice.
					Click(window, frame.right - 8, frame.CentreY());
					float row = frame.bottom - frame.top - 6 + 4;
					Click(window, frame.right - 20, frame.bottom + 2 + row * 0.5f);
				} else if (step.x < 0 || step.x > 1) {
					// A click past the bar's end takes the slider there.
					Click(window, step.x < 0 ? frame.left + 1 : frame.right - 1,
						frame.top + step.y);
				} else {
					Click(window, frame.left + step.x * (frame.right - frame.left),
						frame.top + step.y * (frame.bottom - frame.top));
				}
			}
			if (step.keys != nullptr)
				Xdo(std::string("key ") + step.keys);
			done.push_back(step.action);
			Image wanted;
			OffScreen(done, step.focus != nullptr ? step.focus : "", &wanted, panel.addOn);
			EXPECT_TRUE(ShowsImage(window, wanted));
		}
		// Closing the window ends transkit, which prints the final tree.
		Shell("DISPLAY=" + fDisplay + " " + Quote(X_CLOSE_WINDOW) + " " + window);
		EXPECT_EQ(WaitForApp(5), 0) << Shell("cat " + Quote(fDirectory + "/app.err"));
		std::string final = Shell("cat " + Quote(fAppOut));
		// Each control holds the value of the last step that set it.
		std::map<std::string, const Step*> last;
		for (const Step& step : panel.steps)
			last[step.focus != nullptr ? step.focus : step.path] = &step;
		for (const auto& [control, step] : last) {
			std::string line = TreeLine(final, std::string(panel.title) + "/" + control);
			EXPECT_NE(line.find(std::string("\"value\":") + step->value + ","), std::string::npos)
				<< step->action << ": " << line;
		}
	}
}

// Typed text is what the keyboard's layout makes of the keys: on a French
// layout the digits are shifted keys, and "12" still types 12.
TEST_F(PanelWindowTest, TypingFollowsTheKeyboardLayout)
{
	int status = 0;
	Shell("setxkbmap -display " + fDisplay + " fr 2>&1", &status);
	if (status != 0)
		GTEST_SKIP() << "no French keyboard layout for this X server";
	ASSERT_NE(Shell("setxkbmap -display " + fDisplay + " -query").find("fr"), std::string::npos);
	CommandResult layout = RunTranskit({"panel", "Wicket", "--json"}, "",
		{"XDG_CONFIG_HOME=" + MakeTempDir("panel-window-layout")});
	ASSERT_EQ(layout.exitCode, 0) << layout.err;
	StartApp({"panel", "Wicket", "--window", "--json"});
	std::string window = FindWindow("GIF Translator");
	ASSERT_FALSE(window.empty()) << "no window";
	Frame g = WindowFrame(layout.out, "GIF Translator/box/g");
	Click(window, g.right - 3, g.CentreY());
	Xdo("key End BackSpace BackSpace BackSpace");
	Xdo("type 12");
	Xdo("key Return");
	EXPECT_TRUE(SettingsBecome(OffScreen({"type g=12"}))) << "digits on a French layout";
	Shell("DISPLAY=" + fDisplay + " " + Quote(X_CLOSE_WINDOW) + " " + window);
	EXPECT_EQ(WaitForApp(5), 0);
}

TEST_F(PanelWindowTest, PreferencesWindowSwitchesAddOns)
{
	StartApp({"prefs", "--json"});
	std::string window = FindWindow("Translators");
	ASSERT_FALSE(window.empty()) << "no window";
	std::string json;
	auto end = Clock::now() + std::chrono::seconds(5);
	while (json.find("GIF Translator") == std::string::npos && Clock::now() < end)
		json = Shell("cat " + Quote(fAppOut));
	// The list shows each add-on's name, info and version.
	EXPECT_NE(json.find("\"info\":\"GIF Translator Version"), std::string::npos) << json;
	EXPECT_NE(json.find("\"version\":\"Version "), std::string::npos) << json;

	Frame list = WindowFrame(json, "background/add-ons");
	const struct {
		const char* name;
		const char* stem;
	} addOns[] = {{"GIF Translator", "Wicket"}, {"XPM Translator", "Sorrel"},
		{"JPEG Translator", "Juniper"}, {"WebP Translator", "Willow"}};
	for (const auto& [name, stem] : addOns) {
		SCOPED_TRACE(name);
		Frame entry = WindowFrame(json, std::string("background/add-ons/") + name);
		Click(window, list.left + entry.left + 5, list.top + entry.CentreY());
		std::string png = fDirectory + "/" + stem + ".png";
		CommandResult panel = RunTranskit({"panel", stem, "--png", png}, "",
			{"XDG_CONFIG_HOME=" + MakeTempDir("panel-window-prefs")});
		ASSERT_EQ(panel.exitCode, 0) << panel.err;
		// The panel shows where the first one (the PNG add-on's, first in
		// the list) was placed, right of the list.
		Frame shown = WindowFrame(json, "background/PNG Translator");
		EXPECT_TRUE(ShowsImage(window, ReadPng(png), int(shown.left), int(shown.top), true));
	}
	Shell("DISPLAY=" + fDisplay + " " + Quote(X_CLOSE_WINDOW) + " " + window);
	EXPECT_EQ(WaitForApp(5), 0);
}

TEST(PanelWindowWithoutDisplay, BothSayNoDisplayAndExit2)
{
	for (std::vector<std::string> arguments :
		{std::vector<std::string>{"panel", "Wicket", "--window"}, {"prefs"}}) {
		CommandResult result = RunTranskit(arguments, "", {"DISPLAY="});
		EXPECT_EQ(result.exitCode, 2) << arguments[0];
		EXPECT_NE(result.err.find("DISPLAY is not set"), std::string::npos) << result.err;
	}
}

}  // namespace
