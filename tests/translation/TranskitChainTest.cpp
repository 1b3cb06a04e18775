// transkit translate from any format to any: one call through two add-ons
// equals the two calls through a bitmap file, byte for byte; -v names them.
#include <gtest/gtest.h>

#include "TestFiles.h"

namespace {

// The fixture gives each test a directory of its own. Inside it the cases reuse fixed file names,
// so every run of the command has to replace the output of the one before.
class TranskitChain : public testing::Test {
protected:
	void SetUp() override { fDir = MakeTempDir("chain"); }

	// transkit translate with arguments; expects success.
	CommandResult Translate(std::vector<std::string> arguments)
	{
		// The list is taken by value because the subcommand is put in front of it; callers pass
		// options and files only.
		arguments.insert(arguments.begin(), "translate");
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 0) << result.err;
		return result;
	}

	// Makes the reference result by way of a bitmap file. Both steps get all settings, as the
	// single call does not say which add-on a setting is for; so "palette=greyscale" also reaches
	// the step that reads an XPM, and that step must still succeed.
	std::vector<uint8> TwoSteps(const std::string& in, const std::string& type,
		const std::vector<std::string>& settings)
	{
		std::string bits = fDir + "/step.bits";
		std::string out = fDir + "/step.out";
		std::vector<std::string> first = {"--to", "bits"};
		std::vector<std::string> second = {"--to", type};
		for (const std::string& setting : settings) {
			for (auto* step : {&first, &second}) {
				step->push_back("--set");
				step->push_back(setting);
			}
		}
		first.insert(first.end(), {in, bits});
		second.insert(second.end(), {bits, out});
		Translate(first);
		Translate(second);
		return ReadFileBytes(out);
	}

	std::string fDir;
};

}  // namespace

TEST_F(TranskitChain, OneCallEqualsTwoSteps)
{
	struct Case {
		const char* sample;
		const char* type;
		std::vector<std::string> settings;
		std::string said;  // what -v prints after "transkit: IN: "
	};
	// The routes covered are two different add-ons, the same type with settings, which forces
	// decoding and encoding by one add-on, and a bits source, which needs a single translation.
	const std::vector<Case> cases = {
		{"xpm-transparency.xpm", "gif", {},
			"read by Sorrel ('XPM ' -> 'bits'), written by Wicket ('bits' -> 'GIF ')"},
		{"xpm-cpp2.xpm", "gif", {"palette=greyscale", "dither=true"},
			"read by Sorrel ('XPM ' -> 'bits'), written by Wicket ('bits' -> 'GIF ')"},
		{"animated.gif", "xpm", {},
			"read by Wicket ('GIF ' -> 'bits'), written by Sorrel ('bits' -> 'XPM ')"},
		{"interlaced.gif", "xpm", {"threshold=200"},
			"read by Wicket ('GIF ' -> 'bits'), written by Sorrel ('bits' -> 'XPM ')"},
		{"plain.gif", "gif", {"palette=greyscale"},
			"re-encoded through bits (settings given): read by Wicket ('GIF ' -> 'bits'), "
			"written by Wicket ('bits' -> 'GIF ')"},
		{"xpm-named-colors.xpm", "xpm", {"threshold=1"},
			"re-encoded through bits (settings given): read by Sorrel ('XPM ' -> 'bits'), "
			"written by Sorrel ('bits' -> 'XPM ')"},
		{"sunset.bits", "xpm", {}, "translated by Sorrel ('bits' -> 'XPM ')"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.sample) + " to " + test.type);
		std::string in = SourcePath(std::string("samples/") + test.sample);
		std::string out = fDir + "/one.out";
		std::vector<std::string> arguments = {"-v", "--to", test.type};
		for (const std::string& setting : test.settings)
			arguments.insert(arguments.end(), {"--set", setting});
		arguments.insert(arguments.end(), {in, out});
		CommandResult result = Translate(arguments);
		// An animation written as one image is told before the route.
		const std::string flattened = std::string(test.sample) == "animated.gif" ? "transkit: " + in
				+ ": 4 frames became one image; --via kmed or an animated type (gif, apng, webp) "
				  "keeps them\n"
																				 : "";
		// The whole error output is compared, so any further message fails the case.
		EXPECT_EQ(result.err, flattened + "transkit: " + in + ": " + test.said + "\n");
		std::vector<uint8> chained = ReadFileBytes(out);
		// Without this, two empty files would pass as equal.
		EXPECT_FALSE(chained.empty());
		EXPECT_EQ(chained, TwoSteps(in, test.type, test.settings));

		// Standard output works the same, and --from skips identification.
		std::string type = std::string(test.sample).substr(std::string(test.sample).rfind('.') + 1);
		// Relies on the output path being the last argument: it becomes "-", and --from goes in
		// front, giving "--from gif -v --to xpm IN -". The -v text goes to the error stream, so it
		// does not mix with the image bytes.
		std::vector<std::string> piped = arguments;
		piped.back() = "-";
		piped.insert(piped.begin(), {"--from", type});
		CommandResult streamed = Translate(piped);
		EXPECT_EQ(std::vector<uint8>(streamed.out.begin(), streamed.out.end()), chained);
	}

	// Of the wanted type already and no settings: the copy.
	std::string gif = SourcePath("samples/plain.gif");
	// The counterpart of the plain.gif case above: there a setting forces re-encoding, here the
	// file must come out unchanged.
	CommandResult copy = Translate({"-v", "--to", "gif", gif, fDir + "/copy.gif"});
	EXPECT_EQ(copy.err, "transkit: " + gif + ": copied by Wicket ('GIF ' -> 'GIF ')\n");
	EXPECT_EQ(ReadFileBytes(fDir + "/copy.gif"), ReadFileBytes(gif));
	// Without -v nothing is said.
	EXPECT_EQ(Translate({"--to", "xpm", gif, fDir + "/quiet.xpm"}).err, "");
}
