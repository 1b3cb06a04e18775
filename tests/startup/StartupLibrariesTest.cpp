// A translation loads what it uses and nothing more: libimagequant and the
// OpenMP runtime it brings are opened by the GIF add-on only when the "Best"
// palette fits a table, and the PNG, JPEG and WebP add-ons open their format
// libraries only for data of their format.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"

namespace {

const char* const kPaletteLibraries[] = {"libimagequant", "libgomp"};

// The file that ldconfig finds for the soname that pattern (a regular
// expression for awk) matches, or "" where there is none.
std::string InstalledLibrary(const std::string& pattern)
{
	std::string library
		= CommandOutput("ldconfig -p | awk '/" + pattern + " / { print $NF; exit }'");
	while (!library.empty() && library.back() == '\n')
		library.pop_back();
	return library;
}

// Whether this process can hide a file behind a mount namespace of its own.
bool CanHideFiles()
{
	return geteuid() == 0
		&& CommandOutput("unshare -m true 2>&1 && echo works").find("works") != std::string::npos;
}

// What transkit says, then "exit=N", run with arguments (words for sh) and
// settings in directory, where library is hidden by an empty file.
std::string RunWithout(const std::string& library, const std::string& directory,
	const std::string& arguments)
{
	return CommandOutput("XDG_CONFIG_HOME='" + directory
		+ "' unshare -m sh -c \"mount --bind /dev/null '" + library + "' && '" + TRANSKIT_BINARY
		+ "' " + arguments + "; echo exit=\\$?\" 2>&1");
}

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

// The format libraries the PNG, JPEG and WebP add-ons open on first use.
struct FormatLibrary {
	const char* addOn;
	const char* file;  // a part of the file name the loader reports
};
const FormatLibrary kFormatLibraries[] = {
	{"Bramble", "libpng16"},
	{"Bramble", "libz.so"},
	{"Juniper", "libjpeg"},
	{"Willow", "libwebp.so"},
	{"Willow", "libwebpdemux"},
	{"Willow", "libwebpmux"},
};

TEST(StartupLibraries, TheFormatAddOnsLinkNoFormatLibrary)
{
	for (const FormatLibrary& library : kFormatLibraries) {
		std::string file = std::string(TRANSKIT_ADDON_DIR) + "/" + library.addOn + ".so";
		std::string needed = CommandOutput("readelf -d '" + file + "' | grep NEEDED");
		ASSERT_NE(needed.find("libtranskit-be"), std::string::npos) << "readelf did not run:\n"
																	<< needed;
		EXPECT_EQ(needed.find(library.file), std::string::npos) << library.file << " in\n"
																<< needed;
	}
}

TEST(StartupLibraries, EachFormatLibraryIsMappedOnlyForItsFormat)
{
	const std::string directory = MakeTempDir("startup-formats");
	const std::string bits = SourcePath("samples/sunset.bits");
	for (const char* type : {"jpeg", "webp"}) {
		CommandResult made
			= RunTranskit({"translate", "--to", type, bits, directory + "/sunset." + type});
		ASSERT_EQ(made.exitCode, 0) << made.err;
	}
	struct Case {
		std::vector<std::string> arguments;
		std::vector<std::string> mapped;  // of kFormatLibraries' files
	};
	const std::string gif = SourcePath("tests/fixtures/gif/tk-logo64.gif");
	const Case cases[] = {
		{{"translate", "--to", "bits", gif, directory + "/gif.bits"}, {}},
		{{"translate", "--to", "gif", bits, directory + "/bits.gif"}, {}},
		{{"identify", gif}, {}},
		{{"translate", "--to", "png", gif, directory + "/gif.png"}, {"libpng16", "libz.so"}},
		{{"translate", "--to", "bits", SourcePath("tests/fixtures/png/git-logo.png"),
			 directory + "/png.bits"},
			{"libpng16", "libz.so"}},
		{{"translate", "--to", "bits", directory + "/sunset.jpeg", directory + "/jpeg.bits"},
			{"libjpeg"}},
		{{"identify", directory + "/sunset.jpeg"}, {"libjpeg"}},
		// Decoding needs no muxer.
		{{"translate", "--to", "bits", directory + "/sunset.webp", directory + "/webp.bits"},
			{"libwebp.so", "libwebpdemux"}},
		// A GIF goes to WebP as an animation, through the muxer.
		{{"translate", "--to", "webp", gif, directory + "/gif.webp"}, {"libwebp.so", "libwebpmux"}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.arguments[0] + " " + test.arguments[test.arguments.size() - 2] + " "
			+ test.arguments.back());
		std::string files = LoadedFiles(test.arguments);
		ASSERT_NE(files.find("Juniper.so"), std::string::npos) << files;
		for (const FormatLibrary& library : kFormatLibraries) {
			bool wanted = std::find(test.mapped.begin(), test.mapped.end(), library.file)
				!= test.mapped.end();
			EXPECT_EQ(files.find(library.file) != std::string::npos, wanted)
				<< library.file << " in\n"
				<< files;
		}
	}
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
	const std::string library = InstalledLibrary("libimagequant\\.so\\.0");
	if (library.empty() || !CanHideFiles())
		GTEST_SKIP() << "needs root, unshare and an installed libimagequant";
	const std::string directory = MakeTempDir("startup-no-quantizer");
	auto withoutQuantizer
		= [&](const std::string& arguments) { return RunWithout(library, directory, arguments); };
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

// On a system without libjpeg (hidden here by a mount namespace), only a
// JPEG fails: it says which library it needs and writes nothing, where the
// add-on once failed to load and every run warned; other formats go on.
TEST(StartupLibraries, WithoutLibjpegOnlyAJpegFailsAndSaysWhy)
{
	const std::string library = InstalledLibrary("libjpeg\\.so\\.62");
	if (library.empty() || !CanHideFiles())
		GTEST_SKIP() << "needs root, unshare and an installed libjpeg";
	const std::string directory = MakeTempDir("startup-no-libjpeg");
	const std::string jpeg = directory + "/sunset.jpeg";
	CommandResult made
		= RunTranskit({"translate", "--to", "jpeg", SourcePath("samples/sunset.bits"), jpeg});
	ASSERT_EQ(made.exitCode, 0) << made.err;
	auto withoutLibjpeg
		= [&](const std::string& arguments) { return RunWithout(library, directory, arguments); };
	std::string failed
		= withoutLibjpeg("translate --to bits '" + jpeg + "' '" + directory + "/jpeg.bits'");
	EXPECT_EQ(failed,
		"transkit: " + jpeg
			+ ": the JPEG Translator needs libjpeg.so.62, which cannot be loaded: "
			  "B_ENTRY_NOT_FOUND (0x80006003)\nexit=1\n");
	EXPECT_NE(access((directory + "/jpeg.bits").c_str(), F_OK), 0) << "nothing written";
	std::string gif = withoutLibjpeg("translate --to png '"
		+ SourcePath("tests/fixtures/gif/tk-logo64.gif") + "' '" + directory + "/gif.png'");
	EXPECT_EQ(gif, "exit=0\n");
	std::string listed = withoutLibjpeg("list");
	EXPECT_NE(listed.find("Juniper"), std::string::npos) << listed;
	EXPECT_NE(listed.find("exit=0"), std::string::npos) << listed;
}
