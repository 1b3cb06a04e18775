// Failure messages: the file, what happened in words, the status token last.
#include <gtest/gtest.h>

#include "CliSupport.h"
#include "FrontFixtures.h"
#include "StatusName.h"

namespace {

class Messages : public CliTest {};

}  // namespace

TEST_F(Messages, EveryFailureNamesTheFileAndEndsWithTheStatus)
{
	std::string cut = File("cut.gif", CutGif());
	std::string bits = File("in.bits", SmallBits());
	std::string text = File("notes.txt", "just words\n");
	std::string out = Path("out");
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{"translate", "--to", "bits", cut, out},
			cut + ": the GIF data is damaged or ends early: B_ILLEGAL_DATA (0x80004801)"},
		{{"translate", "--to", "bits", Path("none.gif"), out},
			"cannot open " + Path("none.gif")
				+ ": no such file or directory: B_ENTRY_NOT_FOUND (0x80006003)"},
		{{"translate", "--to", "gif", "--set", "int32:palette=9", bits, out},
			bits + ": a setting or value is out of range: B_BAD_VALUE (0x80000005)"},
		{{"translate", "--to", "bits", bits, Path("no/such/dir/out")},
			Path("no/such/dir/out")
				+ ": cannot create: no such file or directory: B_ENTRY_NOT_FOUND (0x80006003)"},
		{{"translate", "--to", "gif", text, out},
			text + ": no add-on reads this data or makes the wanted type from it:"
				   " B_NO_TRANSLATOR (0x80004800)"},
		{{"translate", "--to", "bits", bits, fDir},
			fDir + ": cannot write: is a directory: B_IS_A_DIRECTORY (0x80006009)"},
	};
	for (const auto& [arguments, message] : cases) {
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(arguments);
		EXPECT_EQ(result.err, "transkit: " + message + "\n");
	}
}

TEST(StatusWords, EveryNamedStatusHasWords)
{
	for (status_t status = B_GENERAL_ERROR_BASE; status < B_GENERAL_ERROR_BASE + 0x7000;
		 status++) {
		if (StatusName(status) == nullptr)
			continue;
		EXPECT_NE(StatusWords(status), "failed") << StatusName(status);
		EXPECT_EQ(StatusMessage(status, "GIF"),
			StatusWords(status, "GIF") + ": " + DescribeStatus(status));
	}
	EXPECT_EQ(StatusWords(B_ILLEGAL_DATA), "the data is damaged or ends early");
	EXPECT_EQ(StatusWords(B_ERROR, "XPM"), "the XPM data is not valid");
	EXPECT_EQ(StatusMessage(-5), "failed: error -5 (0xFFFFFFFB)");
}
