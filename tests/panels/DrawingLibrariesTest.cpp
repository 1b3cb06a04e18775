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

TEST(DrawingLibraries, NoneIsNeededByTheLibraryTheAddOnsOrTheHost)
{
	std::string lib = std::string(TRANSKIT_ADDON_DIR) + "/../lib/";
	std::vector<std::string> files = {lib + "libtranskit-be.so", std::string(TRANSKIT_BINARY)};
	if (access((lib + "libtranskit-translation.so").c_str(), R_OK) == 0)
		files.push_back(lib + "libtranskit-translation.so");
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
	std::string backEnd = CommandOutput(
		"readelf -d '" + lib + "transkit/libtranskit-be-graphics.so' | grep NEEDED");
	EXPECT_NE(backEnd.find("libcairo"), std::string::npos) << backEnd;
}

TEST(DrawingLibraries, ATranslationLoadsNoneAndDrawingLoadsThem)
{
	std::string out = MakeTempDir("drawing-translate") + "/out.bits";
	std::string translated
		= LoadedFiles({"translate", "--to", "bits", SourcePath("samples/plain.gif"), out});
	ASSERT_NE(translated.find("Wicket.so"), std::string::npos) << translated;
	for (const char* library : kDrawingLibraries)
		EXPECT_EQ(translated.find(library), std::string::npos) << library << " in\n" << translated;
	EXPECT_EQ(translated.find("libtranskit-be-graphics"), std::string::npos) << translated;

	std::string png = MakeTempDir("drawing-panel") + "/panel.png";
	std::string drawn = LoadedFiles({"panel", "Wicket", "--png", png});
	EXPECT_NE(drawn.find("libtranskit-be-graphics"), std::string::npos) << drawn;
	EXPECT_NE(drawn.find("libcairo"), std::string::npos) << drawn;
}

}  // namespace
