// The verbs' options, usage errors, --version and the limits policy.
#include <gtest/gtest.h>

#include "BitmapHeaderBytes.h"
#include "CliSupport.h"
#include "FrontFixtures.h"
#include "NumberText.h"
#include "OptionParser.h"

namespace {

// Checks how transkit reads its command line, from two sides. The first tests call the option
// parser and the number reader directly; the others run the program in the fixture's directory and
// compare exit status, messages and the files left there. Exit status 2 stands for a usage error,
// 1 for a run that failed on its way, a limit met included, and 0 for success. Most cases sit in
// tables of arguments, environment and expected words, so a new form is a new row. Where runs
// share one directory, an output has to be removed before the next run, or a stale file would
// answer for it.
class Options : public CliTest { };

// Flattens one parse into a string so that a table row can hold the whole expected result. Each
// option becomes "name=value " and each operand "[operand] ", so a successful result ends in a
// space. A failed parse gives the problem alone, whatever options had been collected before it.
std::string Parsed(const std::vector<std::string>& arguments)
{
	// The three entries differ on purpose: "to" has a short letter and a value, "json" a short
	// letter and no value, "set" a value but 0 for its letter. That last one is why "-s" is
	// refused here with a hint, although translate itself takes it.
	const OptionParser parser(
		{{"to", 't', OptionValue::kText}, {"json", 'j'}, {"set", 0, OptionValue::kText}});
	std::vector<ParsedOption> options;
	std::vector<std::string> operands;
	std::string problem;
	if (!parser.Parse(arguments, &options, &operands, &problem))
		return "error: " + problem;
	std::string text;
	// Options are printed before operands, so the text does not show how the two were interleaved:
	// "a --to=gif b" gives "to=gif [a] [b] ". Order within each group is kept, as the two --set
	// values show.
	for (const ParsedOption& option : options)
		text += option.name + "=" + option.value + " ";
	for (const std::string& operand : operands)
		text += "[" + operand + "] ";
	return text;
}

}  // namespace

// Each row is parsed afresh by Parsed(), without starting the program, so a failure here lies in
// the parser and not in a verb.
TEST(OptionParser, TakesEveryFormAndRefusesWhatItDoesNotKnow)
{
	// Some rows are close pairs. "--to=" is an empty value, while "--to" with nothing after it is
	// an error. A lone "-" is an operand, while the first "--" disappears and turns what follows,
	// even "--to", into operands. A value glued to a flag is refused in both forms, "--json=yes"
	// and "-jx".
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{"--to", "bits", "a", "b"}, "to=bits [a] [b] "},
		{{"a", "--to=gif", "b"}, "to=gif [a] [b] "},
		{{"--to=", "a"}, "to= [a] "},
		{{"-t", "xpm", "-j", "a"}, "to=xpm json= [a] "},
		{{"-tkmed", "a"}, "to=kmed [a] "},
		{{"--set", "palette=1", "--set=dither=on"}, "set=palette=1 set=dither=on "},
		{{"-", "--", "--to", "-j"}, "[-] [--to] [-j] "},
		{{"--json=yes"}, "error: option --json takes no value"},
		{{"-jx"}, "error: option -j takes no value (in '-jx')"},
		{{"--tx", "a"}, "error: unknown option '--tx' (did you mean --to?)"},
		{{"--jsno"}, "error: unknown option '--jsno' (did you mean --json?)"},
		{{"--se=a=1"}, "error: unknown option '--se' (did you mean --set?)"},
		{{"--zebra"}, "error: unknown option '--zebra'"},
		{{"-t=gif", "a"}, "to=gif [a] "},
		{{"-t=", "a"}, "to= [a] "},
		{{"-s"}, "error: unknown option '-s' (did you mean --set?)"},
		{{"-x"}, "error: unknown option '-x'"},
		{{"a", "--to"}, "error: --to needs a value"},
		{{"-t"}, "error: -t needs a value"},
	};
	for (const auto& [arguments, expected] : cases)
		EXPECT_EQ(Parsed(arguments), expected) << testing::PrintToString(arguments);
}

// Every number the command line takes is read by one grammar: what each
// form takes and refuses, and the words of a refusal.
TEST(NumberText, OneGrammarForEveryForm)
{
	// A count takes decimal digits and an optional plus sign, without a suffix, a hexadecimal form
	// or blanks around it. A leading zero does not mean octal: "010" is 10.
	const NumberForm count = {NumberKind::kCount, 0, 65535};
	const NumberForm integer = {NumberKind::kInteger, INT32_MIN, INT32_MAX};
	// The fourth field replaces the words for the range in a refusal: this form says "0 for no
	// limit", while the byte size below, which has no such words, says "at least 1".
	const NumberForm size = {NumberKind::kSize, 0, INT64_MAX, "0 for no limit"};
	// The byte size also takes T and a B or iB ending, which the plain size refuses; "5MB" and the
	// terabyte suffix are therefore tried with both forms.
	const NumberForm bytes = {NumberKind::kByteSize, 1, INT64_MAX};
	struct Case {
		const char* text;
		// A reference, so the forms above have to outlive the table.
		const NumberForm& form;
		std::optional<int64> value;  // none: refused
	};
	// The suffix must not carry a value past 64 bits. 8589934591G is (2^33 - 1) * 2^30 = 2^63 -
	// 2^30 and still fits; 8589934592G is 2^63, one more than INT64_MAX, and is refused rather
	// than wrapped.
	const std::vector<Case> cases = {
		{"0", count, 0},
		{"65535", count, 65535},
		{"+7", count, 7},
		{"010", count, 10},
		{"65536", count, {}},
		{"-1", count, {}},
		{"", count, {}},
		{"+", count, {}},
		{" 5", count, {}},
		{"5 ", count, {}},
		{"5K", count, {}},
		{"0x10", count, {}},
		{"-2147483648", integer, INT32_MIN},
		{"2147483648", integer, {}},
		{"0x7fffffff", integer, INT32_MAX},
		{"-0x10", integer, -16},
		{"010", integer, 10},
		{"08", integer, 8},
		{"0x", integer, {}},
		{"1e3", integer, {}},
		{"3k", size, 3072},
		{"2G", size, int64(2) << 30},
		{"8589934591G", size, int64(8589934591) << 30},
		{"8589934592G", size, {}},
		{"9223372036854775807", size, INT64_MAX},
		{"9223372036854775808", size, {}},
		{"99999999999999999999", size, {}},
		{"2T", size, {}},
		{"5MB", size, {}},
		{"5MB", bytes, 5 << 20},
		{"5mib", bytes, 5 << 20},
		{"7B", bytes, 7},
		{"1T", bytes, int64(1) << 40},
		{"0", bytes, {}},
		{"5BB", bytes, {}},
		{"5iB", bytes, {}},
	};
	for (const Case& test : cases) {
		// No row expects -12345, so it serves as a marker: after a refusal the value must still
		// hold it, which shows that ReadNumber leaves the caller's variable alone when it returns
		// false.
		int64 value = -12345;
		bool read = ReadNumber(test.text, test.form, &value);
		EXPECT_EQ(read, test.value.has_value()) << test.text;
		EXPECT_EQ(value, test.value.value_or(-12345)) << test.text;
	}
	// The words follow from the form's kind and range, so changing a form's bounds changes the
	// messages that the program tests below compare in full.
	EXPECT_EQ(NotANumber("--delay", "x", count),
		"--delay: 'x' is not a count (digits; 0 to 65535)");
	EXPECT_EQ(NotANumber("--max-pixels", "2T", size),
		"--max-pixels: '2T' is not a count (digits, optionally K, M or G; 0 for no limit)");
	EXPECT_EQ(NumberWords(bytes),
		"a size (digits, optionally K, M, G or T, and B or iB; at least 1)");
	EXPECT_EQ(NumberWords(integer),
		"an integer (digits with an optional sign, or 0x and hexadecimal digits; -2147483648 to "
		"2147483647)");
}

// Every verb's numbers are refused with the same words, exit status 2 and
// nothing written; a value within range is taken.
TEST_F(Options, EveryVerbRefusesABadNumberInTheSameWords)
{
	std::string bits = File("in.bits", SmallBits());
	// Only a name at first: the refused runs must not create it, and the accepted run at the end
	// does.
	const std::string out = Path("out.gif");
	const std::string limit = "is not a count (digits, optionally K, M or G; 0 for no limit)";
	struct Case {
		std::vector<std::string> arguments;
		std::vector<std::string> environment;
		std::string problem;
	};
	// The message names the long option even when the short one was typed ("-j", "-d"), and the
	// variable when the value came from the environment. --loop adds "or none" because it takes
	// that word besides a count.
	const std::vector<Case> cases = {
		{{"convert", "--to", "png", "-j", "0", bits}, {},
			"--jobs: '0' is not a count (digits; 1 to 4096)"},
		{{"convert", "--to", "png", "--jobs=4097", bits}, {},
			"--jobs: '4097' is not a count (digits; 1 to 4096)"},
		{{"convert", "--to", "png", "-j", "two", bits}, {},
			"--jobs: 'two' is not a count (digits; 1 to 4096)"},
		{{"convert", "--to", "png", "--max-memory", "4X", bits}, {},
			"--max-memory: '4X' is not a size (digits, optionally K, M, G or T, and B or iB; at "
			"least 1)"},
		{{"convert", "--to", "png", "--max-frames", "-1", bits}, {}, "--max-frames: '-1' " + limit},
		{{"animate", "--delay", "65536", bits, out}, {},
			"--delay: '65536' is not a count (digits; 0 to 65535)"},
		{{"animate", "-d", "1.5", bits, out}, {},
			"--delay: '1.5' is not a count (digits; 0 to 65535)"},
		{{"animate", "--loop", "never", bits, out}, {},
			"--loop: 'never' is not a count (digits; 0 to 65535) or none"},
		{{"animate", "--max-output", "99999999999999999999", bits, out}, {},
			"--max-output: '99999999999999999999' " + limit},
		{{"identify", "--max-input", "1KB", bits}, {}, "--max-input: '1KB' " + limit},
		{{"translate", "--to", "gif", bits, out}, {"TRANSKIT_MAX_PIXELS=1e6"},
			"TRANSKIT_MAX_PIXELS: '1e6' " + limit},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::PrintToString(test.arguments));
		CommandResult result = RunTranskit(test.arguments, "", test.environment);
		EXPECT_EQ(result.exitCode, 2);
		// The whole of standard error is compared, so a second complaint or a stray warning fails
		// the row too. The first argument is the verb, whose own help the last line points to.
		EXPECT_EQ(result.err,
			"transkit: " + test.problem + "\nsee 'transkit " + test.arguments[0] + " --help'\n");
		EXPECT_EQ(Listing(), std::set<std::string>{"in.bits"});
	}
	// Takes the upper bound with a plus sign, a leading zero read as decimal 10, and a value
	// joined to its short option, all in one run.
	CommandResult taken
		= RunTranskit({"animate", "--delay", "+65535", "--loop=010", "-d7", bits, out});
	EXPECT_EQ(taken.exitCode, 0) << taken.err;
	EXPECT_EQ(Contents(out).substr(0, 6), "GIF89a");
}

// -j is --jobs wherever it is taken; the verbs whose --json has no short
// form refuse it and point at --json. Unknown names get the nearest known
// one as a hint.
TEST_F(Options, UnknownOptionsAndSettingsGetTheNearestName)
{
	std::string bits = File("in.bits", SmallBits());
	const std::string out = Path("out.gif");
	const std::string json = "unknown option '-j' (did you mean --json?)";
	// A hint needs a name that is near enough. translate's "-j" gets none, and neither does
	// convert's "--max", which begins both --max-memory and --max-frames; "--skip" does lead to
	// --skip-existing. Setting names are case-sensitive: "Dither" is refused, with "dither" as the
	// hint.
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{"list", "-j"}, json},
		{{"identify", "-j", bits}, json},
		{{"panel", "Wicket", "-j"}, json},
		{{"prefs", "-j"}, json},
		{{"translate", "-j", "2", bits, out}, "unknown option '-j'"},
		{{"translate", "--form", "gif", bits, out},
			"unknown option '--form' (did you mean --from?)"},
		{{"translate", "--verbos", bits, out},
			"unknown option '--verbos' (did you mean --verbose?)"},
		{{"convert", "--to", "png", "--recursve", bits},
			"unknown option '--recursve' (did you mean --recursive?)"},
		{{"convert", "--to", "png", "--skip", bits},
			"unknown option '--skip' (did you mean --skip-existing?)"},
		{{"convert", "--to", "png", "--max", bits}, "unknown option '--max'"},
		{{"animate", "--lop", "2", bits, out}, "unknown option '--lop' (did you mean --loop?)"},
		{{"translate", "--set", "palete=optimized", bits, out},
			"--set: no loaded add-on has a setting 'palete' (did you mean palette?)"},
		{{"animate", "--set", "Dither=on", bits, out},
			"--set: no loaded add-on has a setting 'Dither' (did you mean dither?)"},
		{{"translate", "--set", "zebra=1", bits, out},
			"--set: no loaded add-on has a setting 'zebra' (use int32:KEY=, bool:KEY= or data:KEY= "
			"for other keys)"},
	};
	for (const auto& [arguments, problem] : cases) {
		SCOPED_TRACE(testing::PrintToString(arguments));
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 2);
		EXPECT_EQ(result.err,
			"transkit: " + problem + "\nsee 'transkit " + arguments[0] + " --help'\n");
	}
	// With no verb recognised there is no verb's help to name, so the message points to the
	// general one.
	CommandResult verb = RunTranskit({"idenitfy", bits});
	EXPECT_EQ(verb.exitCode, 2);
	EXPECT_EQ(verb.err,
		"transkit: unknown verb 'idenitfy' (did you mean identify?)\nsee 'transkit --help'\n");
	EXPECT_EQ(Listing(), std::set<std::string>{"in.bits"});
}

// "-t=xpm" is "-t xpm" as "--to=xpm" is "--to xpm", not the type '=xpm'.
TEST_F(Options, AShortOptionTakesAValueAfterAnEqualsSign)
{
	std::string bits = File("in.bits", SmallBits());
	// The output is removed after each spelling; otherwise a form that wrote nothing could pass on
	// the file of the form before it.
	for (const char* form : {"-t=xpm", "--to=xpm", "-txpm"}) {
		SCOPED_TRACE(form);
		CommandResult result = RunTranskit({"translate", form, bits, Path("out")});
		EXPECT_EQ(result.exitCode, 0) << result.err;
		EXPECT_EQ(Contents(Path("out")).substr(0, 9), "/* XPM */");
		unlink(Path("out").c_str());
	}
	// Only the equals sign right after the letter is dropped. "-s=palette=greyscale" hands --set
	// the text "palette=greyscale", whose own equals sign still parts key from value.
	CommandResult set
		= RunTranskit({"translate", "-t=gif", "-s=palette=greyscale", bits, Path("g")});
	EXPECT_EQ(set.exitCode, 0) << set.err;
	EXPECT_EQ(Contents(Path("g")).substr(0, 3), "GIF");
}

// Covers "--" before operands, and the start of what --json and --version print.
TEST_F(Options, VerbsTakeEqualsDashDashAndShortForms)
{
	std::string bits = File("-in.bits", SmallBits());
	CommandResult ended = RunTranskit({"translate", "-t", "bits", "--", bits, Path("out.bits")});
	EXPECT_EQ(ended.exitCode, 0) << ended.err;
	EXPECT_EQ(Contents(Path("out.bits")), SmallBits());
	// Run by the shell inside fDir so that both operands really begin with a dash; without the
	// "--" they would be taken for short options.
	CommandResult relative = RunShell("$TRANSKIT translate --to=xpm -- -in.bits -out.xpm", fDir);
	EXPECT_EQ(relative.exitCode, 0) << relative.err;
	EXPECT_EQ(Contents(Path("-out.xpm")).substr(0, 9), "/* XPM */");

	CommandResult json = RunTranskit({"identify", "--json", bits});
	EXPECT_EQ(json.exitCode, 0) << json.err;
	EXPECT_EQ(json.out.compare(0, 9, "{\"file\":\""), 0) << json.out;

	CommandResult version = RunTranskit({"--version"});
	EXPECT_EQ(version.exitCode, 0);
	EXPECT_EQ(version.out.compare(0, 9, "transkit "), 0) << version.out;
	EXPECT_EQ(version.out.back(), '\n');
}

// An unlimited run first gives the bytes to expect. Each limit is then tried against the same
// input: a run that meets it must fail and leave nothing, and one that does not must give exactly
// those bytes.
TEST_F(Options, MaxOutputStopsTheOutputAndNamesTheLimit)
{
	std::string gif = SourcePath("tests/fixtures/gif/cmake-logo.gif");
	std::string out = Path("out.bits");
	ASSERT_EQ(RunTranskit({"translate", "--to", "bits", gif, Path("whole")}).exitCode, 0);
	const std::vector<uint8> whole = ReadFileBytes(Path("whole"));
	// The 64, 100 and 1K limits below only cut something if the full output is larger than 1024
	// bytes. A smaller fixture would make those rows succeed, so this stops the test first.
	ASSERT_GT(whole.size(), 1024u);
	// The failing rows expect an empty directory, so the reference output cannot stay.
	unlink(Path("whole").c_str());
	struct Case {
		std::vector<std::string> options;
		std::vector<std::string> environment;
		int exitCode;
	};
	// The option overrides the variable even when it is 0: "--max-output 0" lifts the 64 bytes set
	// in the environment. The variable is also read as 0 for no limit.
	const std::vector<Case> cases = {
		{{"--max-output", "100"}, {}, 1},
		{{"--max-output=1K"}, {}, 1},
		{{}, {"TRANSKIT_MAX_OUTPUT=64"}, 1},
		{{"--max-output", "0"}, {"TRANSKIT_MAX_OUTPUT=64"}, 0},  // the option wins
		{{"--max-output", "1M"}, {}, 0},
		{{}, {"TRANSKIT_MAX_OUTPUT=0"}, 0},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(
			testing::PrintToString(test.options) + testing::PrintToString(test.environment));
		std::vector<std::string> arguments = {"translate", "--to", "bits"};
		arguments.insert(arguments.end(), test.options.begin(), test.options.end());
		arguments.push_back(gif);
		arguments.push_back(out);
		CommandResult result = RunTranskit(arguments, "", test.environment);
		EXPECT_EQ(result.exitCode, test.exitCode) << result.err;
		if (test.exitCode == 1) {
			// The message names OUT and the option, and it does so too when the limit came from
			// TRANSKIT_MAX_OUTPUT.
			EXPECT_NE(result.err.find("transkit: " + out + ": "), std::string::npos) << result.err;
			EXPECT_NE(result.err.find("--max-output"), std::string::npos) << result.err;
			EXPECT_NE(result.err.find(": B_LIMIT_REACHED (0x80000010)\n"), std::string::npos)
				<< result.err;
			EXPECT_EQ(Listing(), std::set<std::string>{}) << "no OUT, no temporary";
		} else {
			EXPECT_EQ(ReadFileBytes(out), whole);
		}
		// Clears a successful row's output for the next one; after a failed row there is nothing
		// to remove, and the result is not looked at.
		unlink(out.c_str());
	}

	// Standard output keeps what was written before the limit.
	CommandResult piped
		= RunTranskit({"translate", "--to", "bits", "--max-output", "100", gif, "-"});
	EXPECT_EQ(piped.exitCode, 1);
	EXPECT_NE(piped.err.find("standard output: "), std::string::npos) << piped.err;
	// Bytes already sent down a pipe cannot be taken back, so the promise is weaker than for a
	// file: no more than the limit, instead of nothing at all.
	EXPECT_LE(piped.out.size(), 100u);

	// PNG frames count together.
	std::string dijit = SourcePath("tests/fixtures/gif/dijit-loading.gif");
	CommandResult frames = RunTranskit(
		{"translate", "--to", "png", "--via", "kmed", "--max-output", "700", dijit, Path("f.png")});
	EXPECT_EQ(frames.exitCode, 1);
	EXPECT_NE(frames.err.find("--max-output allows (700 bytes): B_LIMIT_REACHED"),
		std::string::npos)
		<< frames.err;
	// No frame file may remain, whatever had been written by the time the total passed 700 bytes.
	EXPECT_EQ(Listing(), std::set<std::string>{});
}

// Goes through the limit options and their variables on translate alone, and looks only for the
// shared words and the pointer to the help; the exact texts are compared in the test of every
// verb's numbers.
TEST_F(Options, BadLimitsAreUsageErrors)
{
	std::string bits = File("in.bits", SmallBits());
	// "2T" is refused here although --max-memory takes a T: the limits use the form that ends at
	// G.
	const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
		{{"--max-pixels", "many"}, {}},
		{{"--max-frames", "-1"}, {}},
		{{"--max-output", "12Q"}, {}},
		{{"--max-output", "99999999999999999999"}, {}},
		{{}, {"TRANSKIT_MAX_PIXELS=1e6"}},
		{{}, {"TRANSKIT_MAX_FRAMES=ten"}},
		{{"--max-input", "2T"}, {}},
		{{}, {"TRANSKIT_MAX_INPUT=-5"}},
	};
	for (const auto& [options, environment] : cases) {
		std::vector<std::string> arguments = {"translate", "--to", "bits"};
		arguments.insert(arguments.end(), options.begin(), options.end());
		arguments.push_back(bits);
		arguments.push_back(Path("out"));
		CommandResult result = RunTranskit(arguments, "", environment);
		EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
		EXPECT_NE(result.err.find("is not a count"), std::string::npos) << result.err;
		EXPECT_NE(result.err.find("see 'transkit translate --help'"), std::string::npos);
	}
}

// These limits are met while the input is read, so the message names the input file, where
// --max-output names the output.
TEST_F(Options, TheAddOnsLimitsAreNamedInTheMessage)
{
	std::string logo = SourcePath("tests/fixtures/gif/cmake-logo.gif");
	std::string dijit = SourcePath("tests/fixtures/gif/dijit-loading.gif");
	const std::string pixels = "the image has more pixels than --max-pixels allows (100): "
							   "B_LIMIT_REACHED (0x80000010)\n";
	const std::string frames = "the animation has more frames than --max-frames allows (2): "
							   "B_LIMIT_REACHED (0x80000010)\n";
	struct Case {
		std::vector<std::string> arguments;
		std::vector<std::string> environment;
		std::string message;  // "" for success
	};
	// The words name the option even where the variable set the limit. An option of 0 overrides a
	// variable of 100. The animation is refused at 2 frames and passes at 4, so a replacement
	// fixture needs 3 or 4 frames for these rows to hold.
	const std::vector<Case> cases = {
		{{"--to", "bits", "--max-pixels", "100", logo}, {}, logo + ": " + pixels},
		{{"--to", "xpm", logo}, {"TRANSKIT_MAX_PIXELS=100"}, logo + ": " + pixels},
		{{"--to", "bits", "--max-pixels", "0", logo}, {"TRANSKIT_MAX_PIXELS=100"}, ""},
		{{"--to", "kmed", "--max-frames=2", dijit}, {}, dijit + ": " + frames},
		{{"--to", "kmed", dijit}, {"TRANSKIT_MAX_FRAMES=2"}, dijit + ": " + frames},
		{{"--to", "kmed", dijit}, {"TRANSKIT_MAX_FRAMES=4"}, ""},
	};
	for (const Case& test : cases) {
		std::vector<std::string> arguments = {"translate"};
		arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
		arguments.push_back(Path("out"));
		CommandResult result = RunTranskit(arguments, "", test.environment);
		SCOPED_TRACE(testing::PrintToString(arguments));
		EXPECT_EQ(result.exitCode, test.message.empty() ? 0 : 1);
		EXPECT_EQ(result.err, test.message.empty() ? "" : "transkit: " + test.message);
		// Success leaves the one output and failure leaves nothing, which holds only because each
		// round ends by removing "out".
		EXPECT_EQ(Listing().size(), test.message.empty() ? 1u : 0u);
		unlink(Path("out").c_str());
	}
}

// A verb reads its options in the order given. identify and convert take
// --help as they come to it: a bad value before it is a usage error, one
// after it is never looked at. panel checks every option and its ADDON
// first. prefs takes --help before it looks at its operands.
TEST_F(Options, HelpIsTakenWhereEachVerbComesToIt)
{
	struct Case {
		std::vector<std::string> arguments;
		std::string problem;  // "" when the verb's help is shown
	};
	// The rows come in pairs with --help before and after the bad value. A limit's number is the
	// exception in identify: "--max-input 1KB" is refused even after --help, while a bad --to
	// there is passed over.
	const std::vector<Case> cases = {
		{{"identify", "--help", "--to", "bogus"}, ""},
		{{"identify", "--to", "bogus", "--help"}, "not a type code: 'bogus'"},
		{{"identify", "--help", "--max-input", "1KB"},
			"--max-input: '1KB' is not a count (digits, optionally K, M or G; 0 for no limit)"},
		{{"convert", "--help", "--shard", "0/1"}, ""},
		{{"convert", "--shard", "0/1", "--help"}, "--shard needs K/N with 1 <= K <= N, not '0/1'"},
		{{"convert", "--help", "--set", "bad"}, ""},
		{{"convert", "--to", "png", "--set", "bad", "--help"}, "--set needs KEY=VALUE, not 'bad'"},
		{{"panel", "--help", "--set", "bad"}, "--set needs KEY=VALUE, not 'bad'"},
		{{"panel", "--help", "--do", "bogus"}, "action 'bogus' needs a control: VERB NAME[=VALUE]"},
		{{"panel", "--help", "Wicket", "Sorrel"}, "one ADDON only"},
		{{"prefs", "--help", "extra"}, ""},
		{{"prefs", "extra", "--addon", "x", "--help"}, ""},
		{{"prefs", "extra"}, "unexpected 'extra'"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::PrintToString(test.arguments));
		CommandResult result = RunTranskit(test.arguments);
		const std::string& verb = test.arguments[0];
		if (test.problem.empty()) {
			EXPECT_EQ(result.exitCode, 0) << result.err;
			// With a start position of 0, rfind matches only at the beginning, so the help must
			// open with the verb's own usage line.
			EXPECT_EQ(result.out.rfind("usage: transkit " + verb + " ", 0), 0u) << result.out;
			EXPECT_EQ(result.err, "");
		} else {
			EXPECT_EQ(result.exitCode, 2);
			EXPECT_EQ(result.out, "");
			EXPECT_EQ(result.err,
				"transkit: " + test.problem + "\nsee 'transkit " + verb + " --help'\n");
		}
	}
	EXPECT_EQ(Listing(), std::set<std::string>{});
}

// `transkit --help` gives each verb's synopsis as the verb's own --help does,
// and every help that names the type words names all of them.
TEST_F(Options, TheOverallUsageGivesEachVerbsSynopsis)
{
	// Turns each run of spaces and line breaks into one space and drops those at both ends, so a
	// synopsis wrapped over several lines can be compared with the same one on a single line.
	auto collapse = [](const std::string& text) {
		std::string out;
		for (char c : text) {
			if (c == ' ' || c == '\n') {
				if (!out.empty() && out.back() != ' ')
					out += ' ';
			} else {
				out += c;
			}
		}
		while (!out.empty() && out.back() == ' ')
			out.pop_back();
		return out;
	};
	CommandResult overall = RunTranskit({"--help"});
	ASSERT_EQ(overall.exitCode, 0);
	for (const std::string verb :
		{"list", "identify", "translate", "animate", "convert", "panel", "prefs"}) {
		SCOPED_TRACE(verb);
		CommandResult own = RunTranskit({verb, "--help"});
		ASSERT_EQ(own.exitCode, 0);
		// The synopsis: the usage line and the indented lines that go on with it.
		ASSERT_EQ(own.out.compare(0, 7, "usage: "), 0) << own.out;
		size_t end = own.out.find('\n');
		// Moves the end on for as long as the next line is indented. In "usage: a\n  b\nText" the
		// first break is at 8 and a space follows, so the end moves to 12; "T" follows there and
		// the loop stops. The synopsis is then "a\n  b", collapsed to "a b".
		while (end != std::string::npos && end + 1 < own.out.size() && own.out[end + 1] == ' ')
			end = own.out.find('\n', end + 1);
		std::string synopsis = collapse(own.out.substr(7, end - 7));
		// The space after the verb keeps a longer word that starts the same from matching. Only
		// the rest of that line is taken below, so the overall help has to keep each synopsis on
		// one line.
		size_t at = overall.out.find("transkit " + verb + " ");
		ASSERT_NE(at, std::string::npos) << overall.out;
		std::string line = overall.out.substr(at, overall.out.find('\n', at) - at);
		EXPECT_EQ(collapse(line), synopsis);
		// A help without this list of types is passed over; one that has it must mention png
		// somewhere as well.
		if (own.out.find("bits, gif, xpm") != std::string::npos) {
			EXPECT_NE(own.out.find("png"), std::string::npos) << own.out;
		}
	}
}

// A usage error says what is wrong in one line and where help is.
TEST_F(Options, UsageErrorsSayWhatIsWrong)
{
	std::string bits = File("in.bits", SmallBits());
	// A hard link gives one file two unlike names, so comparing the paths would miss it; the
	// program has to recognise the file itself.
	ASSERT_EQ(link(bits.c_str(), Path("same.bits").c_str()), 0);
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{"--to", "gif", bits, Path("a"), Path("b")},
			"unexpected argument '" + Path("b") + "' (IN and OUT come last)"},
		{{"--to", "gif", bits}, "need IN and OUT"},
		{{"--to", "png", "--via", "kmed", bits, ""}, "IN and OUT need a name, not ''"},
		{{"--to", "gif", "", Path("a")}, "IN and OUT need a name, not ''"},
		{{"--to", "bits", bits, Path("same.bits")},
			"IN and OUT are the same file: '" + Path("same.bits") + "'"},
	};
	for (const auto& [options, problem] : cases) {
		std::vector<std::string> arguments = {"translate"};
		arguments.insert(arguments.end(), options.begin(), options.end());
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
		EXPECT_EQ(result.err, "transkit: " + problem + "\nsee 'transkit translate --help'\n");
	}
	// Both names lead to the same data, so this also shows that the input was not truncated or
	// rewritten before the refusal.
	EXPECT_EQ(Contents(Path("same.bits")), SmallBits());

	// Standard output appending to IN: the copy would chase its own end.
	// (The file size limit ends a run that would not stop by itself.)
	std::string big = BitmapHeaderBytes(0, 0, 255, 255, 1024, 0x2008, 256 * 1024)
		+ std::string(256 * 1024, '\x7f');
	// The bounds 0 to 255 are inclusive: 256 rows of 1024 bytes make the 256 KiB of pixels, so
	// header and data agree.
	File("big.bits", big);
	// The shell opens big.bits for appending before the program starts, so the program sees only a
	// descriptor and no name. Ignoring XFSZ carries over to the program, where a write past the
	// size limit then fails with an error instead of ending it by a signal.
	CommandResult appended = RunShell(
		"trap '' XFSZ; ulimit -f 4096; $TRANSKIT translate --to bits big.bits - >>big.bits", fDir);
	EXPECT_EQ(appended.exitCode, 2) << appended.err;
	EXPECT_EQ(appended.err,
		"transkit: IN and standard output are the same file: 'big.bits'\n"
		"see 'transkit translate --help'\n");
	// Appending would leave the beginning intact, so the whole file is compared.
	EXPECT_EQ(Contents(Path("big.bits")), big);
}

// animate never writes over what it reads: a frame, or the frame list.
TEST_F(Options, AnimateRefusesToWriteOverItsFrames)
{
	std::string bits = File("in.bits", SmallBits());
	const std::string listText = "{\"frames\": [{\"file\": \"in.bits\", \"delay\": 5}]}\n";
	std::string list = File("list.json", listText);
	// The same path is given as input and as OUT, once as a picture and once as the frame list,
	// since both are read.
	for (const std::string& frame : {bits, list}) {
		CommandResult result = RunTranskit({"animate", frame, frame});
		EXPECT_EQ(result.exitCode, 2) << frame;
		EXPECT_EQ(result.err,
			"transkit: a FRAME and OUT are the same file: '" + frame
				+ "'\nsee 'transkit animate --help'\n");
	}
	EXPECT_EQ(Contents(bits), SmallBits());
	EXPECT_EQ(Contents(list), listText);
}

// animate stops its output at --max-output as translate does.
TEST_F(Options, AnimateKeepsToMaxOutput)
{
	std::string bits = File("in.bits", SmallBits());
	// OUT exists beforehand with known text, so the test can tell a file left alone from one
	// emptied or half replaced.
	std::string out = File("out.gif", "keep");
	CommandResult limited = RunTranskit({"animate", "--max-output", "20", bits, bits, out});
	EXPECT_EQ(limited.exitCode, 1);
	EXPECT_EQ(limited.err,
		"transkit: " + out
			+ ": the output would be larger than --max-output"
			  " allows (20 bytes): B_LIMIT_REACHED (0x80000010)\n");
	EXPECT_EQ(Contents(out), "keep");
	// The listing shows that no temporary file stays beside OUT after the refusal.
	EXPECT_EQ(Listing(), (std::set<std::string>{"in.bits", "out.gif"}));
	// With room enough the same command does replace the old text, so the earlier result came from
	// the limit and not from OUT being there already.
	CommandResult enough = RunTranskit({"animate", "--max-output", "1M", bits, bits, out});
	EXPECT_EQ(enough.exitCode, 0) << enough.err;
	EXPECT_EQ(Contents(out).substr(0, 6), "GIF89a");
}
