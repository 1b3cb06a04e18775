// A translation loads what it uses and nothing more: libimagequant and the
// OpenMP runtime it brings are opened by the GIF add-on only when the "Best"
// palette fits a table.
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"

namespace {

const char* const kPaletteLibraries[] = {"libimagequant", "libgomp"};

TEST(StartupLibraries, TheGifAddOnNeedsNeitherTheQuantizerNorItsRuntime)
{
	std::string file = std::string(TRANSKIT_ADDON_DIR) + "/Wicket.so";
	std::string needed = CommandOutput("readelf -d '" + file + "' | grep NEEDED");
	ASSERT_NE(needed.find("libgif"), std::string::npos) << "readelf did not run:\n" << needed;
	for (const char* library : kPaletteLibraries)
		EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
}

TEST(StartupLibraries, APlainTranslationMapsNoQuantizerAndTheBestPaletteDoes)
{
	const std::string directory = MakeTempDir("startup-translate");
	const std::string gif = SourcePath("tests/fixtures/gif/tk-logo64.gif");
	struct Case {
		std::vector<std::string> arguments;
		bool quantizes;
	};
	const Case cases[] = {
		{{"translate", "--to", "bits", gif, directory + "/out.bits"}, false},
		{{"translate", "--to", "png", gif, directory + "/out.png"}, false},
		// Other palettes and a re-encode of a GIF are the add-on's own work.
		{{"translate", "--to", "gif", "--set", "palette=optimized",
			 SourcePath("samples/sunset.bits"), directory + "/optimized.gif"},
			false},
		// 1,441 colours: more than a table holds, so libimagequant fits one.
		{{"translate", "--to", "gif", "--set", "palette=best", SourcePath("samples/sunset.bits"),
			 directory + "/best.gif"},
			true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.arguments[2] + " " + test.arguments.back());
		std::string files = LoadedFiles(test.arguments);
		ASSERT_NE(files.find("Wicket.so"), std::string::npos) << files;
		for (const char* library : kPaletteLibraries) {
			EXPECT_EQ(files.find(library) != std::string::npos, test.quantizes)
				<< library << " in\n"
				<< files;
		}
	}
	std::vector<uint8> best = ReadFileBytes(directory + "/best.gif");
	ASSERT_GE(best.size(), 13u);
	EXPECT_EQ(std::string(best.begin(), best.begin() + 3), "GIF");
	// A global table of 256 entries (size field 7).
	EXPECT_EQ(best[10] & 0x87, 0x87);
}

}  // namespace

// Every installed target is linked with run paths relative to itself, none of
// them empty: the loader reads an empty entry as the current directory, so a
// library lying there would be loaded in place of the real one.
TEST(StartupLibraries, NoRunPathReachesTheCurrentDirectory)
{
	std::string binary = TRANSKIT_BINARY;
	std::string lib = binary.substr(0, binary.rfind('/')) + "/../lib/";
	std::vector<std::string> files = {binary, lib + "libtranskit-translation.so.1"};
	for (const char* addOn : {"Wicket", "Sorrel", "Bramble"})
		files.push_back(std::string(TRANSKIT_ADDON_DIR) + "/" + addOn + ".so");
	for (const std::string& file : files) {
		std::string dynamic = CommandOutput("readelf -d '" + file + "'");
		ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << "readelf did not read " << file;
		size_t at = dynamic.find("path: [");
		ASSERT_NE(at, std::string::npos) << file << " has no run path";
		std::string list = dynamic.substr(at + 7, dynamic.find(']', at) - at - 7);
		size_t start = 0;
		while (true) {
			size_t end = list.find(':', start);
			std::string entry = list.substr(start, end == std::string::npos ? end : end - start);
			EXPECT_EQ(entry.rfind("$ORIGIN", 0), 0u)
				<< file << ": run path entry '" << entry << "' in [" << list << "]";
			if (end == std::string::npos)
				break;
			start = end + 1;
		}
	}
}

// On a system without libimagequant (hidden here by a mount namespace), the
// "Best" palette fails only where it needs the library, says so, and
// writes nothing; other palettes and a Best fit that needs no quantizer
// go on as before.
TEST(StartupLibraries, WithoutTheQuantizerOnlyTheBestPaletteFailsAndSaysWhy)
{
	std::string library
		= CommandOutput("ldconfig -p | awk '/libimagequant\\.so\\.0 / { print $NF; exit }'");
	while (!library.empty() && library.back() == '\n')
		library.pop_back();
	if (library.empty() || geteuid() != 0
		|| CommandOutput("unshare -m true 2>&1 && echo works").find("works") == std::string::npos)
		GTEST_SKIP() << "needs root, unshare and an installed libimagequant";
	const std::string directory = MakeTempDir("startup-no-quantizer");
	auto withoutQuantizer = [&](const std::string& arguments) {
		return CommandOutput("XDG_CONFIG_HOME='" + directory
			+ "' unshare -m sh -c \"mount --bind /dev/null '" + library + "' && '" + TRANSKIT_BINARY
			+ "' " + arguments + "; echo exit=\\$?\" 2>&1");
	};
	std::string many = SourcePath("samples/sunset.bits");
	std::string failed = withoutQuantizer(
		"translate --to gif --set palette=best '" + many + "' '" + directory + "/best.gif'");
	EXPECT_NE(failed.find("transkit: " + many
				  + ": the Best palette needs libimagequant.so.0, which cannot be loaded: "
					"B_ENTRY_NOT_FOUND"),
		std::string::npos)
		<< failed;
	EXPECT_NE(failed.find("exit=1"), std::string::npos) << failed;
	EXPECT_NE(access((directory + "/best.gif").c_str(), F_OK), 0) << "nothing written";
	// animate's palette is Best unless one is set: it says why the same way.
	std::string animated
		= withoutQuantizer("animate '" + many + "' '" + directory + "/animated.gif'");
	EXPECT_NE(animated.find("transkit: " + directory
				  + "/animated.gif: the Best palette needs libimagequant.so.0, which cannot be "
					"loaded: B_ENTRY_NOT_FOUND"),
		std::string::npos)
		<< animated;
	EXPECT_NE(access((directory + "/animated.gif").c_str(), F_OK), 0) << "nothing written";

	std::string optimized = withoutQuantizer("translate --to gif --set palette=optimized '" + many
		+ "' '" + directory + "/optimized.gif'");
	EXPECT_NE(optimized.find("exit=0"), std::string::npos) << optimized;
	// Few colours fit a table as they are, without the quantizer.
	std::string few = withoutQuantizer("translate --to gif --set palette=best '"
		+ SourcePath("tests/fixtures/gif/tk-logo64.gif") + "' '" + directory + "/few.gif'");
	EXPECT_NE(few.find("exit=0"), std::string::npos) << few;
}
