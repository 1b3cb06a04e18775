// The drawing and display libraries stay off the translation path: libbe,
// the add-ons and transkit need none of them, and a translation loads none;
// the back end that holds them is opened only by what draws.
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"

namespace {

const char* const kDrawingLibraries[]
	= {"libcairo", "libpixman", "libfontconfig", "libfreetype", "libX11", "libxcb"};

std::string CommandOutput(const std::string& command)
{
	std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
	std::string out;
	char buffer[4096];
	size_t count;
	while (pipe != nullptr && (count = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0)
		out.append(buffer, count);
	return out;
}

// The libraries the loader opened for a run, from LD_DEBUG=files.
std::string LoadedLibraries(const std::vector<std::string>& arguments)
{
	std::string directory = MakeTempDir("drawing-libraries");
	CommandResult result = RunTranskit(arguments, "",
		{"LD_DEBUG=files", "XDG_CONFIG_HOME=" + directory, "DISPLAY="});
	EXPECT_EQ(result.exitCode, 0) << result.err;
	std::string files;
	size_t at = 0;
	while ((at = result.err.find("file=", at)) != std::string::npos) {
		size_t end = result.err.find_first_of(" \n", at);
		files += result.err.substr(at, end - at) + "\n";
		at = end;
	}
	return files;
}

TEST(DrawingLibraries, NoneIsNeededByTheLibraryTheAddOnsOrTheHost)
{
	std::string lib = std::string(TRANSKIT_ADDON_DIR) + "/../lib/";
	std::vector<std::string> files = {lib + "libbe.so", std::string(TRANSKIT_BINARY)};
	if (access((lib + "libtranslation.so").c_str(), R_OK) == 0)
		files.push_back(lib + "libtranslation.so");
	// Every add-on built.
	std::string addOns = CommandOutput("ls '" + std::string(TRANSKIT_ADDON_DIR) + "'");
	size_t start = 0;
	for (size_t end; (end = addOns.find('\n', start)) != std::string::npos; start = end + 1)
		files.push_back(std::string(TRANSKIT_ADDON_DIR) + "/" + addOns.substr(start, end - start));
	ASSERT_GE(files.size(), 4u) << addOns;
	for (const std::string& file : files) {
		SCOPED_TRACE(file);
		std::string needed = CommandOutput("readelf -d '" + file + "' | grep NEEDED");
		ASSERT_NE(needed.find("libc.so"), std::string::npos) << "readelf did not run";
		for (const char* library : kDrawingLibraries)
			EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
	}
	// The back end is the one that needs them.
	std::string backEnd = CommandOutput("readelf -d '" + lib + "libbe_graphics.so' | grep NEEDED");
	EXPECT_NE(backEnd.find("libcairo"), std::string::npos) << backEnd;
}

TEST(DrawingLibraries, ATranslationLoadsNoneAndDrawingLoadsThem)
{
	std::string out = MakeTempDir("drawing-translate") + "/out.bits";
	std::string translated
		= LoadedLibraries({"translate", "--to", "bits", SourcePath("samples/plain.gif"), out});
	ASSERT_NE(translated.find("Wicket.so"), std::string::npos) << translated;
	for (const char* library : kDrawingLibraries)
		EXPECT_EQ(translated.find(library), std::string::npos) << library << " in\n" << translated;
	EXPECT_EQ(translated.find("libbe_graphics"), std::string::npos) << translated;

	std::string png = MakeTempDir("drawing-panel") + "/panel.png";
	std::string drawn = LoadedLibraries({"panel", "Wicket", "--png", png});
	EXPECT_NE(drawn.find("libbe_graphics"), std::string::npos) << drawn;
	EXPECT_NE(drawn.find("libcairo"), std::string::npos) << drawn;
}

}  // namespace
