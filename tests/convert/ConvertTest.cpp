// transkit convert end to end: the built host converting a tree of real,
// generated and broken files.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <regex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ConvertTree.h"
#include "PeakEstimate.h"

namespace {

class Convert : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("convert");
		ASSERT_FALSE(fDir.empty());
		// No test reads or writes the user's GIF settings.
		setenv("XDG_CONFIG_HOME", MakeTempDir("convert-config").c_str(), 1);
	}

	std::string fDir;
};

std::string Replaced(const std::string& path, const std::string& extension)
{
	return path.substr(0, path.rfind('.')) + "." + extension;
}

struct Stamp {
	ino_t inode = 0;
	int64 modified = 0;
	bool operator==(const Stamp&) const = default;
};

std::map<std::string, Stamp> Stamps(const std::string& root)
{
	std::map<std::string, Stamp> stamps;
	for (const std::string& file : FilesUnder(root)) {
		struct stat info;
		stat((root + "/" + file).c_str(), &info);
		stamps[file]
			= {info.st_ino, int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
	}
	return stamps;
}

// The peak resident size, in kilobytes, of one transkit run with arguments,
// which must succeed.
int64 PeakKilobytes(const std::vector<std::string>& arguments)
{
	std::string logs = MakeTempDir("peak-logs");
	pid_t pid = StartTranskit(arguments, logs);
	int status = 0;
	struct rusage usage = {};
	EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileText(logs + "/stderr");
	return int64(usage.ru_maxrss);
}

}  // namespace

// Every output is the bytes translate writes for its input with the same
// settings; every broken input is a failure in the report with its status
// and no output; the walk takes image files only.
TEST_F(Convert, OutputsEqualTranslateAndFailuresAreReported)
{
	std::string tree = fDir + "/tree";
	std::vector<std::string> broken = BuildTree(tree);
	struct Case {
		const char* type;
		const char* extension;
		std::vector<std::string> settings;
		bool flushed;  // false: --no-sync, the outputs renamed by the workers
	};
	for (const Case& test : std::vector<Case>{{"png", "png", {}, true},
			 {"gif", "gif", {"palette=optimized", "dither=true"}, true}, {"xpm", "xpm", {}, true},
			 {"bits", "bits", {}, true}, {"png", "png", {}, false}}) {
		std::string name = std::string(test.type) + (test.flushed ? "" : "-no-sync");
		SCOPED_TRACE(name);
		std::string out = fDir + "/out-" + name;
		std::string report = fDir + "/report-" + name + ".json";
		std::vector<std::string> arguments
			= {"convert", "--to", test.type, "-o", out, "-r", "-j", "3", "--report", report, tree};
		if (!test.flushed)
			arguments.push_back("--no-sync");
		for (const std::string& setting : test.settings) {
			arguments.push_back("--set");
			arguments.push_back(setting);
		}
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 1) << result.err;

		std::vector<std::map<std::string, std::string>> entries = ReportEntries(FileText(report));
		std::set<std::string> inputs;
		std::set<std::string> failed;
		for (const auto& entry : entries) {
			std::string input = entry.at("input");
			ASSERT_EQ(input.rfind(tree + "/", 0), 0u) << input;
			std::string relative = input.substr(tree.size() + 1);
			inputs.insert(relative);
			EXPECT_EQ(entry.at("output"), Replaced(out + "/" + relative, test.extension));
			int exitCode = 0;
			std::string expected = TranslateBytes(input, test.type, test.settings, &exitCode);
			if (entry.at("result") == "failed") {
				failed.insert(relative);
				EXPECT_NE(entry.at("status"), "0") << relative;
				EXPECT_NE(entry.at("status_name"), "null") << relative;
				EXPECT_NE(entry.at("message").find(input), std::string::npos)
					<< entry.at("message");
				EXPECT_FALSE(FileExists(entry.at("output"))) << relative;
				EXPECT_EQ(exitCode, 1) << relative << " fails in convert but not in translate";
				EXPECT_NE(result.err.find(entry.at("message")), std::string::npos);
			} else {
				EXPECT_EQ(entry.at("result"), "converted") << relative;
				EXPECT_EQ(entry.at("status_name"), "B_OK");
				ASSERT_EQ(exitCode, 0) << relative;
				EXPECT_TRUE(FileText(entry.at("output")) == expected) << relative << " differs";
				EXPECT_EQ(entry.at("bytes_out"), std::to_string(expected.size()));
			}
		}
		// Every image file of the tree is in the report once; README and
		// the hidden GIF are passed over.
		EXPECT_EQ(entries.size(), inputs.size());
		EXPECT_EQ(inputs.size(), 17u);
		EXPECT_FALSE(inputs.count("real/README"));
		EXPECT_FALSE(inputs.count("made/.hidden.gif"));
		// (GIF to GIF and bits to bits are the pass-through copy: a cut
		// file is copied as it is, by translate too.)
		for (const std::string& name : broken) {
			if (std::string(test.type) == "png" || std::string(test.type) == "xpm") {
				EXPECT_TRUE(failed.count(name)) << name;
			}
		}
		// Nothing but the outputs of the converted files is left, no
		// temporary among them.
		EXPECT_EQ(FilesUnder(out).size(), inputs.size() - failed.size());
		EXPECT_NE(result.err.find("17 files: "), std::string::npos) << result.err;
	}
}

// A rerun with --skip-existing writes nothing; an input made newer than its
// output is converted again.
TEST_F(Convert, SkipExistingRerunWritesNothing)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	std::string out = fDir + "/out";
	CommandResult first = RunTranskit({"convert", "--to", "png", "-o", out, "-r", tree});
	ASSERT_EQ(first.exitCode, 1) << first.err;
	std::map<std::string, Stamp> before = Stamps(out);
	ASSERT_FALSE(before.empty());

	std::string report = fDir + "/report.json";
	CommandResult again = RunTranskit(
		{"convert", "--to", "png", "-o", out, "-r", "--skip-existing", "--report", report, tree});
	EXPECT_EQ(again.exitCode, 1) << "the broken files fail again";
	EXPECT_EQ(Stamps(out), before);
	size_t skipped = 0;
	for (const auto& entry : ReportEntries(FileText(report))) {
		EXPECT_NE(entry.at("result"), "converted") << entry.at("input");
		skipped += entry.at("result") == "skipped";
	}
	EXPECT_EQ(skipped, before.size());

	// Touch one input into the future: only it is converted again.
	std::string input = tree + "/real/tk-logo64.gif";
	struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 100, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
	CommandResult third = RunTranskit(
		{"convert", "--to", "png", "-o", out, "-r", "--skip-existing", "--report", report, tree});
	size_t converted = 0;
	for (const auto& entry : ReportEntries(FileText(report))) {
		if (entry.at("result") == "converted") {
			converted++;
			EXPECT_EQ(entry.at("input"), input);
		}
	}
	EXPECT_EQ(converted, 1u);
}

// An output exactly as new as its input is up to date (a file system with
// coarse times gives a fresh output its input's time); one a nanosecond
// older is converted again.
TEST_F(Convert, SkipExistingTakesAnOutputAsNewAsItsInputAsDone)
{
	const std::string input = fDir + "/a.xpm";
	const std::string output = fDir + "/a.png";
	const std::string report = fDir + "/report.json";
	PutFile(input, SmallXpm());
	struct Case {
		long outputNs;  // the input's is 500
		const char* result;
	};
	for (const Case& test : {Case{500, "skipped"}, Case{499, "converted"}}) {
		SCOPED_TRACE(test.result);
		PutFile(output, "an earlier output");
		struct timespec inputTimes[2] = {{0, UTIME_OMIT}, {1700000000, 500}};
		struct timespec outputTimes[2] = {{0, UTIME_OMIT}, {1700000000, test.outputNs}};
		ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), inputTimes, 0), 0);
		ASSERT_EQ(utimensat(AT_FDCWD, output.c_str(), outputTimes, 0), 0);
		CommandResult result
			= RunTranskit({"convert", "--to", "png", "--skip-existing", "--report", report, input});
		ASSERT_EQ(result.exitCode, 0) << result.err;
		std::vector<std::map<std::string, std::string>> entries = ReportEntries(FileText(report));
		ASSERT_EQ(entries.size(), 1u);
		EXPECT_EQ(entries[0].at("result"), test.result);
		EXPECT_EQ(FileText(output) == "an earlier output", std::string(test.result) == "skipped");
	}
}

// Without -o a folder's files that already bear the wanted type's extension,
// in any case, are passed over (each would be its own output); with -o they
// are converted like the rest.
TEST_F(Convert, FilesOfTheWantedTypeArePassedOverOnlyBesideThemselves)
{
	const std::string in = fDir + "/in";
	PutFile(in + "/a.xpm", SmallXpm());
	int exitCode = -1;
	const std::string png = TranslateBytes(in + "/a.xpm", "png", {}, &exitCode);
	ASSERT_EQ(exitCode, 0);
	PutFile(in + "/b.png", png);
	PutFile(in + "/c.PNG", png);
	const std::string report = fDir + "/report.json";

	CommandResult beside = RunTranskit({"convert", "--to", "png", "--report", report, in});
	ASSERT_EQ(beside.exitCode, 0) << beside.err;
	EXPECT_EQ(FilesUnder(in), (std::vector<std::string>{"a.png", "a.xpm", "b.png", "c.PNG"}));
	EXPECT_EQ(FileText(in + "/b.png"), png);
	std::vector<std::map<std::string, std::string>> entries = ReportEntries(FileText(report));
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].at("input"), in + "/a.xpm");

	ASSERT_EQ(unlink((in + "/a.png").c_str()), 0);
	const std::string out = fDir + "/out";
	CommandResult elsewhere = RunTranskit({"convert", "--to", "png", "-o", out, in});
	ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
	EXPECT_EQ(FilesUnder(out), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
	EXPECT_EQ(FileText(out + "/b.png"), png);
}

// Names that would collide are refused before anything is written: two
// inputs becoming one output, and an output that is its own input.
TEST_F(Convert, CollisionsAreRefusedBeforeAnythingIsWritten)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	PutFile(tree + "/clash/a.gif", FileText(tree + "/real/tk-logo64.gif"));
	PutFile(tree + "/clash/a.xpm", SmallXpm());
	PutFile(tree + "/clash/b.gif", FileText(tree + "/real/tk-logo64.gif"));
	std::string out = fDir + "/out";

	CommandResult clash = RunTranskit({"convert", "--to", "png", "-o", out, "-r", tree});
	EXPECT_EQ(clash.exitCode, 2);
	EXPECT_NE(clash.err.find(tree + "/clash/a.gif and " + tree + "/clash/a.xpm would both become "
				  + out + "/clash/a.png"),
		std::string::npos)
		<< clash.err;
	EXPECT_FALSE(FileExists(out));

	// A PNG named as an input beside itself would be its own output.
	std::string png = tree + "/real/git-logo.png";
	std::vector<std::string> before = FilesUnder(tree);
	CommandResult self = RunTranskit({"convert", "--to", "png", png, tree + "/clash/b.gif"});
	EXPECT_EQ(self.exitCode, 2);
	EXPECT_NE(self.err.find(png + " would become " + png + ", which is the input"),
		std::string::npos)
		<< self.err;
	EXPECT_EQ(FilesUnder(tree), before);

	// The report may not be written over an input, an output or a name list.
	std::string gif = tree + "/clash/b.gif";
	std::string list = fDir + "/names.txt";
	PutFile(list, gif + "\n");
	const std::string gifBytes = FileText(gif);
	for (const std::vector<std::string>& options : {std::vector<std::string>{gif, "--report", gif},
			 {gif, "--report", tree + "/clash/b.png"}, {"--from-list", list, "--report", list}}) {
		std::vector<std::string> arguments = {"convert", "--to", "png"};
		arguments.insert(arguments.end(), options.begin(), options.end());
		CommandResult report = RunTranskit(arguments);
		EXPECT_EQ(report.exitCode, 2) << testing::PrintToString(arguments);
		EXPECT_NE(report.err.find("transkit: --report " + options.back() + " is "),
			std::string::npos)
			<< report.err;
		EXPECT_NE(report.err.find("see 'transkit convert --help'"), std::string::npos);
		EXPECT_EQ(FileText(gif), gifBytes);
		EXPECT_EQ(FileText(list), gif + "\n");
		EXPECT_FALSE(FileExists(tree + "/clash/b.png"));
	}
}

// The report is refused before anything is written when, however it is
// spelled (relative or absolute, through "." and "..", through a link, from
// another current directory), it names an input or an output the job will
// write, existing or not yet, or when an output is a link that leads to it.
TEST_F(Convert, ReportNeverReplacesAFileOfTheJob)
{
	std::string job = fDir + "/job";
	PutFile(job + "/in/a.xpm", SmallXpm());
	PutFile(job + "/in/sub/c.xpm", SmallXpm());
	ASSERT_EQ(symlink("out/a.png", (job + "/dangling").c_str()), 0);
	ASSERT_EQ(symlink("in/a.xpm", (job + "/to-input").c_str()), 0);
	// An output that exists as a dangling link: writing it makes report.json.
	ASSERT_EQ(mkdir((job + "/linked").c_str(), 0777), 0);
	ASSERT_EQ(symlink("../report.json", (job + "/linked/a.png").c_str()), 0);
	const std::vector<std::string> before = FilesUnder(job);
	struct Case {
		std::string directory;  // where transkit runs
		std::vector<std::string> arguments;  // after convert --to png -r
		std::string report;
		std::string clash;  // what the message says the report is
	};
	const std::string ofA = "the output of 'in/a.xpm'";
	for (const Case& test : std::vector<Case>{{job, {"-o", "out", "in"}, "./out/a.png", ofA},
			 {job, {"-o", "out", "in"}, job + "/out/a.png", ofA},
			 {job, {"-o", "out", "in"}, "in/../out/a.png", ofA},
			 {job, {"-o", "out", "in"}, "out/sub/.././sub/c.png", "the output of 'in/sub/c.xpm'"},
			 {job, {"-o", "out", "in"}, "dangling", ofA},
			 {job, {"-o", "out", "in"}, "in/../in/a.xpm", "the input 'in/a.xpm'"},
			 {job, {"-o", "out", "in"}, "to-input", "the input 'in/a.xpm'"},
			 {job + "/in", {job + "/in"}, "../in/sub/c.png",
				 "the output of '" + job + "/in/sub/c.xpm'"},
			 {job, {"-o", "linked", "in"}, "report.json", "the output of 'in/a.xpm'"}}) {
		std::vector<std::string> arguments = {"convert", "--to", "png", "-r"};
		arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
		arguments.insert(arguments.end(), {"--report", test.report});
		// env runs transkit in the case's directory.
		CommandResult result = RunTranskit(arguments, "", {"-C", test.directory});
		EXPECT_EQ(result.exitCode, 2) << test.report << "\n" << result.err;
		EXPECT_NE(result.err.find("transkit: --report " + test.report + " is " + test.clash),
			std::string::npos)
			<< result.err;
		EXPECT_NE(result.err.find("see 'transkit convert --help'"), std::string::npos);
		EXPECT_EQ(FilesUnder(job), before) << test.report;
		EXPECT_EQ(FileText(job + "/in/a.xpm"), SmallXpm());
		// What a run that was not refused wrote goes, so the cases stay apart.
		for (const char* made : {"out", "in/a.png", "in/sub/c.png", "report.json"})
			std::filesystem::remove_all(job + "/" + made);
	}

	// A report beside the outputs, named like none of them, is written.
	CommandResult fine
		= RunTranskit({"convert", "--to", "png", "-o", "out", "in", "--report", "out/a.png.json"},
			"", {"-C", job});
	EXPECT_EQ(fine.exitCode, 0) << fine.err;
	EXPECT_TRUE(FileExists(job + "/out/a.png"));
	EXPECT_EQ(ReportEntries(FileText(job + "/out/a.png.json")).size(), 1u);
}

// Exit codes, and the ways inputs are named: files, directories without
// --recursive, lists separated by NUL or newline, standard input.
TEST_F(Convert, InputsAndExitCodes)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	std::string out = fDir + "/out";

	struct Case {
		std::vector<std::string> arguments;
		int exitCode;
		std::string stdinText;
		std::vector<std::string> outputs;  // relative to out
	};
	std::string real = tree + "/real/";
	const std::vector<Case> cases = {
		{{"--to", "png", real + "tk-logo64.gif", real + "git-logo.png"}, 0, "",
			{"tk-logo64.png", "git-logo.png"}},
		// Without --recursive a directory gives its own files only.
		{{"--to", "xpm", tree + "/made"}, 0, "", {"pattern.xpm", "small.xpm"}},
		{{"--to", "png", "--from-list", "-"}, 0,
			real + "tk-logo64.gif" + std::string(1, '\0') + tree + "/made/small.xpm"
				+ std::string(1, '\0'),
			{"tk-logo64.png", "small.png"}},
		{{"--to", "bits", "-"}, 0, real + "cmake-logo.gif\n" + real + "fvwm-bg1.png\n",
			{"cmake-logo.bits", "fvwm-bg1.bits"}},
		{{"--to", "png", real + "tk-logo64.gif", tree + "/broken/cut-data.gif"}, 1, "",
			{"tk-logo64.png"}},
		{{"--to", "png", fDir + "/missing.gif"}, 1, "", {}},
		{{"--to", "png", "--fail-fast", "-j", "1", tree + "/broken/cut-data.gif",
			 real + "fvwm-bg1.png"},
			1, "", {}},
		{{"--to", "png"}, 2, "", {}},
		{{real}, 2, "", {}},
		{{"--to", "png", "--jobs", "0", real}, 2, "", {}},
		{{"--to", "png", "--shard", "3/2", real}, 2, "", {}},
		{{"--to", "png", "--max-memory", "lots", real}, 2, "", {}},
		{{"--to", "png", "--bogus", real}, 2, "", {}},
	};
	for (const Case& test : cases) {
		std::string joined;
		for (const std::string& argument : test.arguments)
			joined += argument + " ";
		SCOPED_TRACE(joined);
		std::vector<std::string> arguments = {"convert", "-o", out};
		arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
		CommandResult result = RunTranskit(arguments, test.stdinText);
		EXPECT_EQ(result.exitCode, test.exitCode) << result.err;
		std::vector<std::string> expected = test.outputs;
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(FilesUnder(out), expected);
		if (test.exitCode == 2) {
			EXPECT_NE(result.err.find("see 'transkit convert --help'"), std::string::npos)
				<< result.err;
		}
		ASSERT_EQ(system(("rm -rf '" + out + "'").c_str()), 0);
	}
}

// An output made of data cut short is kept and the run ends with 1; the
// report tells which file it was.
TEST_F(Convert, ReportTellsWhichOutputIsMadeOfDataCutShort)
{
	std::string tree = fDir + "/cut";
	ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
	PutFile(fDir + "/pattern.bits", PatternBits(64, 64, 1));
	int exitCode = 0;
	const std::string jpeg = TranslateBytes(fDir + "/pattern.bits", "jpeg", {}, &exitCode);
	ASSERT_EQ(exitCode, 0);
	PutFile(tree + "/whole.jpg", jpeg);
	PutFile(tree + "/half.jpg", jpeg.substr(0, jpeg.size() / 2));
	const std::string report = fDir + "/report.json";
	CommandResult result
		= RunTranskit({"convert", "--to", "bits", "-o", fDir + "/out", "--report", report, tree});
	EXPECT_EQ(result.exitCode, 1) << result.err;
	const std::string text = FileText(report);
	for (const char* name : {"half", "whole"}) {
		const std::string incomplete = name == std::string("half") ? "true" : "false";
		EXPECT_TRUE(std::regex_search(text,
			std::regex(std::string("\"input\":\"[^\"]*/") + name
				+ ".jpg\",[^\n]*\"result\":\"converted\",[^\n]*\"incomplete\":" + incomplete
				+ ",")))
			<< text;
	}
}

// --progress: off a terminal, one JSON line per finished file on standard
// error; without it nothing but failures and the summary.
TEST_F(Convert, ProgressLinesOffATerminal)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	CommandResult quiet
		= RunTranskit({"convert", "--to", "png", "-o", fDir + "/a", tree + "/real"});
	EXPECT_EQ(quiet.exitCode, 0);
	EXPECT_EQ(quiet.err.find("{\"input\""), std::string::npos);
	EXPECT_NE(quiet.err.find("7 files: 7 converted, 0 skipped, 0 failed"), std::string::npos)
		<< quiet.err;

	CommandResult progress = RunTranskit({"convert", "--to", "png", "-o", fDir + "/b", "--progress",
		tree + "/real", tree + "/broken"});
	EXPECT_EQ(progress.exitCode, 1);
	std::vector<std::map<std::string, std::string>> lines = ReportEntries(progress.err);
	EXPECT_EQ(lines.size(), 12u) << progress.err;
	size_t failed = 0;
	for (const auto& line : lines)
		failed += line.at("result") == "failed";
	EXPECT_EQ(failed, 5u);
}

// On a terminal: one progress line redrawn in place (carriage return, erase
// to the end), then the failures and the summary; no JSON.
TEST_F(Convert, ProgressLineOnATerminal)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	std::string gif;
	{
		PutFile(fDir + "/source.bits", PatternBits(640, 480, 3));
		int exitCode = 0;
		gif = TranslateBytes(fDir + "/source.bits", "gif", {}, &exitCode);
		ASSERT_EQ(exitCode, 0);
	}
	// Enough work to outlast the first redraw.
	for (int i = 0; i < 40; i++)
		PutFile(tree + "/many/f" + std::to_string(i) + ".gif", gif);
	int terminal = -1;
	pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		execl(TRANSKIT_BINARY, TRANSKIT_BINARY, "convert", "--to", "png", "-j", "1", "-o",
			(fDir + "/out").c_str(), "-r", "--progress", tree.c_str(), (char*)nullptr);
		_exit(127);
	}
	std::string text;
	char buffer[4096];
	ssize_t count;
	while ((count = read(terminal, buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(count));
	close(terminal);
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_EQ(WEXITSTATUS(status), 1);
	size_t line = text.find("\r");
	ASSERT_NE(line, std::string::npos) << text;
	EXPECT_NE(text.find(" files, ", line), std::string::npos) << text;
	EXPECT_NE(text.find(" MB/s, ", line), std::string::npos) << text;
	EXPECT_NE(text.find("\033[K"), std::string::npos);
	EXPECT_EQ(text.find("{\"input\""), std::string::npos) << "--progress is for files and pipes";
	size_t summary = text.find("57 files: 52 converted, 0 skipped, 5 failed");
	ASSERT_NE(summary, std::string::npos) << text;
	// The failures wait for the end, after the line is cleared.
	size_t failure = text.find("broken/cut-data.gif");
	EXPECT_GT(failure, text.rfind("\r\033[K"));
	EXPECT_LT(failure, summary);
}

// Runs transkit with arguments in a PID namespace of its own (and a user
// namespace, so that no privilege is needed), its output to files in
// directory; the exit code, or -1 when the namespace cannot be made here.
int RunInOwnPidNamespace(const std::vector<std::string>& arguments, const std::string& directory)
{
	std::vector<std::string> all = {"unshare", "--pid", "--fork", "--map-root-user"};
	all.push_back(TRANSKIT_BINARY);
	all.insert(all.end(), arguments.begin(), arguments.end());
	pid_t pid = fork();
	if (pid == 0) {
		int out = open((directory + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
		int err = open((directory + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
		dup2(out, 1);
		dup2(err, 2);
		std::vector<char*> argv;
		for (std::string& argument : all)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

// A convert in another PID namespace (on the same host name) cannot see the
// process writing a temporary, but it sees the lock the writer holds on it:
// it leaves a live writer's temporary alone, and the writer replaces its
// output.
TEST_F(Convert, LiveWritersTemporariesSurviveASweepFromAnotherPidNamespace)
{
	std::string logs = MakeTempDir("convert-namespace");
	if (RunInOwnPidNamespace({"--version"}, logs) != 0)
		GTEST_SKIP() << "this kernel refuses a PID namespace: " << FileText(logs + "/stderr");

	std::string out = fDir + "/out";
	std::string big = fDir + "/in/big.bits";
	PutFile(big, PatternBits(3000, 2000, 7));
	PutFile(fDir + "/other/small.xpm", SmallXpm());
	// An output that exists is written to a named temporary and renamed.
	PutFile(out + "/big.png", "the output of an earlier run");
	pid_t writer = StartTranskit({"convert", "--to", "png", "-o", out, big}, logs);
	ASSERT_GT(writer, 0);
	auto temporaries = [&] {
		std::vector<std::string> found;
		for (const std::string& file : FilesUnder(out)) {
			if (file.rfind(".big.png.transkit-", 0) == 0)
				found.push_back(file);
		}
		return found;
	};
	// Stopped while its temporary is there.
	int status = 0;
	while (temporaries().empty() && waitpid(writer, &status, WNOHANG) == 0)
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	ASSERT_EQ(kill(writer, SIGSTOP), 0);
	std::vector<std::string> writing = temporaries();
	ASSERT_EQ(writing.size(), 1u) << "the writer finished before it could be stopped";

	std::string sweeperLogs = MakeTempDir("convert-sweeper");
	int swept = RunInOwnPidNamespace(
		{"convert", "--to", "png", "-o", out, fDir + "/other/small.xpm"}, sweeperLogs);
	EXPECT_EQ(swept, 0) << FileText(sweeperLogs + "/stderr");
	EXPECT_EQ(temporaries(), writing);

	ASSERT_EQ(kill(writer, SIGCONT), 0);
	ASSERT_EQ(waitpid(writer, &status, 0), writer);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileText(logs + "/stderr");
	int exitCode = 0;
	EXPECT_TRUE(FileText(out + "/big.png") == TranslateBytes(big, "png", {}, &exitCode));
	EXPECT_EQ(FilesUnder(out), (std::vector<std::string>{"big.png", "small.png"}));
}

// A job killed with SIGKILL midway leaves no partial file under a final
// name; the rerun with --skip-existing removes its temporaries and
// completes the set.
TEST_F(Convert, KilledMidwayThenResumed)
{
	std::string tree = fDir + "/tree";
	const int kFiles = 300;
	std::map<std::string, std::string> expected;  // output -> bytes
	std::string out = fDir + "/out";
	std::vector<std::string> sources;
	for (int variant = 0; variant < 3; variant++) {
		std::string bits = fDir + "/source" + std::to_string(variant) + ".bits";
		PutFile(bits, PatternBits(320, 240, variant + 10));
		int exitCode = 0;
		std::string gif = TranslateBytes(bits, "gif", {}, &exitCode);
		ASSERT_EQ(exitCode, 0);
		std::string gifPath = fDir + "/source" + std::to_string(variant) + ".gif";
		PutFile(gifPath, gif);
		std::string png = TranslateBytes(gifPath, "png", {}, &exitCode);
		ASSERT_EQ(exitCode, 0);
		sources.push_back(gif);
		for (int i = variant; i < kFiles; i += 3) {
			std::string relative = "d" + std::to_string(i % 7) + "/f" + std::to_string(i);
			PutFile(tree + "/" + relative + ".gif", gif);
			expected[out + "/" + relative + ".png"] = png;
		}
	}

	std::string logs = MakeTempDir("convert-logs");
	pid_t pid = StartTranskit({"convert", "--to", "png", "-o", out, "-r", "-j", "2", tree}, logs);
	ASSERT_GT(pid, 0);
	// Kill it once some outputs are in place, well before the end.
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	size_t present = 0;
	while (std::chrono::steady_clock::now() < deadline) {
		present = 0;
		for (const std::string& file : FilesUnder(out))
			present += file.find("/.") == std::string::npos;
		if (present >= 20)
			break;
		std::this_thread::sleep_for(std::chrono::microseconds(500));
	}
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "finished before it could be killed";
	ASSERT_EQ(kill(pid, SIGKILL), 0);
	ASSERT_EQ(waitpid(pid, &status, 0), pid);

	size_t finals = 0;
	for (const std::string& file : FilesUnder(out)) {
		std::string path = out + "/" + file;
		if (path.find("/.") != std::string::npos)
			continue;  // a temporary
		finals++;
		ASSERT_TRUE(expected.count(path)) << path;
		EXPECT_TRUE(FileText(path) == expected[path]) << path << " is not whole";
	}
	EXPECT_GE(finals, 20u);
	EXPECT_LT(finals, size_t(kFiles));

	CommandResult rerun
		= RunTranskit({"convert", "--to", "png", "-o", out, "-r", "--skip-existing", tree});
	EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
	EXPECT_NE(rerun.err.find(std::to_string(finals) + " skipped"), std::string::npos) << rerun.err;
	std::vector<std::string> files = FilesUnder(out);
	EXPECT_EQ(files.size(), size_t(kFiles)) << "every output once, no temporary left";
	for (const std::string& file : files)
		EXPECT_TRUE(FileText(out + "/" + file) == expected[out + "/" + file]) << file;
}

// Ctrl-C: handing out stops, running files finish, the report has the rest
// as not run, and nothing is left half-written.
TEST_F(Convert, InterruptStopsHandingOut)
{
	std::string tree = fDir + "/tree";
	std::string gif;
	{
		PutFile(fDir + "/source.bits", PatternBits(320, 240, 5));
		int exitCode = 0;
		gif = TranslateBytes(fDir + "/source.bits", "gif", {}, &exitCode);
		ASSERT_EQ(exitCode, 0);
	}
	// On a loaded machine the whole job can end before the signal arrives;
	// such a run tells nothing, so it is repeated with more files.
	std::string out;
	std::string report;
	std::string logs;
	int status = 0;
	size_t files = 200;
	for (int attempt = 0; attempt < 4; attempt++, files *= 2) {
		for (size_t i = 0; i < files; i++)
			PutFile(tree + "/f" + std::to_string(i) + ".gif", gif);
		out = fDir + "/out" + std::to_string(attempt);
		report = fDir + "/report" + std::to_string(attempt) + ".json";
		logs = MakeTempDir("convert-logs");
		pid_t pid = StartTranskit(
			{"convert", "--to", "png", "-o", out, "-j", "2", "--report", report, tree}, logs);
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (std::chrono::steady_clock::now() < deadline && FilesUnder(out).size() < 10)
			std::this_thread::sleep_for(std::chrono::microseconds(500));
		ASSERT_EQ(kill(pid, SIGINT), 0);
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		ASSERT_TRUE(WIFEXITED(status));
		if (WEXITSTATUS(status) != 0)
			break;
	}
	EXPECT_EQ(WEXITSTATUS(status), 1) << "every run ended before its signal";

	std::vector<std::map<std::string, std::string>> entries = ReportEntries(FileText(report));
	ASSERT_EQ(entries.size(), files);
	size_t converted = 0;
	size_t notRun = 0;
	for (const auto& entry : entries) {
		if (entry.at("result") == "converted") {
			converted++;
			EXPECT_TRUE(FileExists(entry.at("output")));
		} else {
			EXPECT_EQ(entry.at("result"), "not-run");
			EXPECT_EQ(entry.at("status_name"), "B_CANCELED");
			EXPECT_FALSE(FileExists(entry.at("output")));
			notRun++;
		}
	}
	EXPECT_GT(notRun, 0u);
	EXPECT_EQ(FilesUnder(out).size(), converted) << "no temporary left";
	EXPECT_NE(FileText(logs + "/stderr").find(std::to_string(notRun) + " not run"),
		std::string::npos);
}

// A second Ctrl-C abandons the running files: their temporaries go, no
// output of theirs appears, and what was renamed before is whole.
TEST_F(Convert, SecondInterruptAbandonsRunningFiles)
{
	std::string tree = fDir + "/tree";
	PutFile(fDir + "/big.bits", PatternBits(2000, 1500, 7));
	int exitCode = 0;
	std::string gif = TranslateBytes(fDir + "/big.bits", "gif", {}, &exitCode);
	ASSERT_EQ(exitCode, 0);
	PutFile(fDir + "/big.gif", gif);
	std::string png = TranslateBytes(fDir + "/big.gif", "png", {}, &exitCode);
	ASSERT_EQ(exitCode, 0);
	// The whole job, or all of its handing out, can end before the signals
	// arrive (outputs flushed in batches appear late); such a run tells
	// nothing, so it is repeated with more files.
	for (bool flushed : {true, false}) {
		SCOPED_TRACE(flushed ? "flushed" : "--no-sync");
		std::string out;
		std::string report;
		int status = 0;
		for (int attempt = 0, files = 30; attempt < 4; attempt++, files *= 2) {
			for (int i = 0; i < files; i++)
				PutFile(tree + "/f" + std::to_string(i) + ".gif", gif);
			std::string run = std::to_string(attempt) + (flushed ? "" : "-no-sync");
			out = fDir + "/out" + run;
			report = fDir + "/report" + run + ".json";
			std::string logs = MakeTempDir("convert-logs");
			std::vector<std::string> arguments
				= {"convert", "--to", "png", "-o", out, "-j", "3", "--report", report, tree};
			if (!flushed)
				arguments.push_back("--no-sync");
			pid_t pid = StartTranskit(arguments, logs);
			auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
			while (std::chrono::steady_clock::now() < deadline && FilesUnder(out).size() < 4)
				std::this_thread::sleep_for(std::chrono::microseconds(200));
			ASSERT_EQ(kill(pid, SIGINT), 0);
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
			ASSERT_EQ(kill(pid, SIGINT), 0);
			ASSERT_EQ(waitpid(pid, &status, 0), pid);
			ASSERT_TRUE(WIFEXITED(status));
			std::map<std::string, size_t> seen;
			for (const auto& entry : ReportEntries(FileText(report)))
				seen[entry.at("result")]++;
			if (WEXITSTATUS(status) != 0 && seen["not-run"] > 0 && seen["abandoned"] > 0)
				break;
		}
		EXPECT_EQ(WEXITSTATUS(status), 1) << "every run ended before its signals";

		std::map<std::string, size_t> results;
		for (const auto& entry : ReportEntries(FileText(report))) {
			results[entry.at("result")]++;
			if (entry.at("result") == "converted") {
				EXPECT_TRUE(FileText(entry.at("output")) == png) << entry.at("output");
			} else {
				EXPECT_FALSE(FileExists(entry.at("output"))) << entry.at("output");
			}
			if (entry.at("result") == "abandoned") {
				EXPECT_EQ(entry.at("status_name"), "B_INTERRUPTED");
			}
		}
		EXPECT_GT(results["abandoned"], 0u) << "three were running";
		EXPECT_GT(results["not-run"], 0u);
		EXPECT_EQ(FilesUnder(out).size(), results["converted"]) << "no temporary left";
	}
}

// The memory budget's estimate for a large image is at least what a
// translation of it really holds at its peak, whichever add-on writes it
// (the process's peak less that of a tiny translation to the same type).
TEST_F(Convert, PeakEstimateCoversWhatTranslationsHold)
{
	const int side = 2048;
	PutFile(fDir + "/big.bits", PatternBits(side, side, 5));
	PutFile(fDir + "/tiny.bits", PatternBits(2, 2, 5));
	int exitCode = 0;
	PutFile(fDir + "/big.gif",
		TranslateBytes(fDir + "/big.bits", "gif", {"palette=optimized"}, &exitCode));
	ASSERT_EQ(exitCode, 0);
	PutFile(fDir + "/tiny.gif", TranslateBytes(fDir + "/tiny.bits", "gif", {}, &exitCode));
	ASSERT_EQ(exitCode, 0);
	struct stat info;
	ASSERT_EQ(stat((fDir + "/big.gif").c_str(), &info), 0);
	PeakInputs inputs;
	inputs.width = side;
	inputs.height = side;
	inputs.frames = 1;
	inputs.fileBytes = info.st_size;
	const int64 estimate = EstimatePeak(inputs);
	const std::vector<std::vector<std::string>> routes
		= {{"png"}, {"xpm"}, {"gif", "--set", "palette=optimized", "--set", "dither=true"},
			{"gif", "--set", "palette=best"}, {"bits"}};
	for (const std::vector<std::string>& route : routes) {
		std::vector<std::string> big = {"translate", "--to"};
		big.insert(big.end(), route.begin(), route.end());
		std::vector<std::string> tiny = big;
		big.insert(big.end(), {fDir + "/big.gif", fDir + "/big.out"});
		tiny.insert(tiny.end(), {fDir + "/tiny.gif", fDir + "/tiny.out"});
		int64 held = (PeakKilobytes(big) - PeakKilobytes(tiny)) * 1024;
		EXPECT_GE(estimate, held) << route[0] << (route.size() > 2 ? " " + route[2] : "");
	}
}

// An animation re-encoded to GIF goes through its composed frames, and the
// GIF writer holds pictures of the whole screen: the estimate covers that
// route too.
TEST_F(Convert, PeakEstimateCoversAnAnimationReencodedToGif)
{
	if (kAddressSanitizer)
		GTEST_SKIP() << "AddressSanitizer's shadow memory is no measure of the estimate";
	const int side = 2048;
	const int frames = 4;
	std::string script = "cd '" + fDir + "' && '" + TRANSKIT_BINARY + "' animate";
	for (int i = 0; i < frames; i++) {
		PutFile(fDir + "/f" + std::to_string(i) + ".bits", PatternBits(side, side, 3 + i));
		script += " f" + std::to_string(i) + ".bits";
	}
	PutFile(fDir + "/t0.bits", PatternBits(2, 2, 3));
	PutFile(fDir + "/t1.bits", PatternBits(2, 2, 4));
	script += " big.gif && '" + std::string(TRANSKIT_BINARY) + "' animate t0.bits t1.bits tiny.gif";
	ASSERT_EQ(system(script.c_str()), 0);
	struct stat info;
	ASSERT_EQ(stat((fDir + "/big.gif").c_str(), &info), 0);
	PeakInputs inputs;
	inputs.width = side;
	inputs.height = side;
	inputs.frames = frames;
	inputs.fileBytes = info.st_size;
	inputs.framesToGif = true;
	const int64 estimate = EstimatePeak(inputs);
	for (const char* palette : {"palette=best", "palette=websafe"}) {
		int64 held = (PeakKilobytes(
						  {"translate", "--set", palette, fDir + "/big.gif", fDir + "/big.out.gif"})
						 - PeakKilobytes({"translate", "--set", palette, fDir + "/tiny.gif",
							 fDir + "/tiny.out.gif"}))
			* 1024;
		EXPECT_GE(estimate, held) << palette;
	}
}

// Many workers finishing into one directory at once: every output is
// renamed into place exactly once, whole, flushed or not.
TEST_F(Convert, ManyOutputsIntoOneDirectory)
{
	std::string tree = fDir + "/flat";
	const std::vector<std::string> sources
		= {PatternBits(8, 8, 1), SmallXpm(), PatternBits(3, 40, 2)};
	const std::vector<std::string> extensions = {"bits", "xpm", "bits"};
	std::vector<std::string> expected;
	for (size_t k = 0; k < sources.size(); k++) {
		PutFile(fDir + "/source" + std::to_string(k) + "." + extensions[k], sources[k]);
		int exitCode = 0;
		expected.push_back(TranslateBytes(
			fDir + "/source" + std::to_string(k) + "." + extensions[k], "png", {}, &exitCode));
		ASSERT_EQ(exitCode, 0);
	}
	const int files = 2000;
	for (int i = 0; i < files; i++)
		PutFile(tree + "/f" + std::to_string(i) + "." + extensions[i % 3], sources[i % 3]);
	// Each output waiting for its rename holds a file open: the job keeps
	// within a process's limit on open files, however small, and more
	// threads than fit are told and cut down.
	for (int limit : {0, 64}) {
		for (bool flushed : {false, true}) {
			std::string name = (flushed ? "flushed-" : "no-sync-") + std::to_string(limit);
			SCOPED_TRACE(name);
			std::string out = fDir + "/out-" + name;
			std::vector<std::string> arguments
				= {"convert", "--to", "png", "-o", out, "-j", "32", tree};
			if (!flushed)
				arguments.push_back("--no-sync");
			std::string logs = MakeTempDir("convert-open-files");
			pid_t pid = StartTranskit(arguments, logs, size_t(limit));
			int status = 0;
			ASSERT_EQ(waitpid(pid, &status, 0), pid);
			std::string err = FileText(logs + "/stderr");
			ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
			EXPECT_EQ(err.find("threads would hold more files open") != std::string::npos,
				limit > 0)
				<< err;
			EXPECT_EQ(FilesUnder(out).size(), size_t(files)) << "no temporary, nothing missing";
			for (int i = 0; i < files; i++) {
				ASSERT_TRUE(FileText(out + "/f" + std::to_string(i) + ".png") == expected[i % 3])
					<< "f" << i;
			}
		}
	}
}

// Shards of one list are disjoint, take everything between them, and each
// output is the one the whole run writes.
TEST_F(Convert, ShardsSplitTheListDeterministically)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	std::multiset<std::string> seen;
	for (int k = 1; k <= 3; k++) {
		std::string report = fDir + "/shard" + std::to_string(k) + ".json";
		for (int run = 0; run < 2; run++) {
			RunTranskit({"convert", "--to", "png", "-o", fDir + "/out", "-r", "--shard",
				std::to_string(k) + "/3", "--report", report, tree});
			std::vector<std::map<std::string, std::string>> entries
				= ReportEntries(FileText(report));
			EXPECT_GE(entries.size(), 5u);
			EXPECT_LE(entries.size(), 6u);
			for (const auto& entry : entries) {
				if (run == 0)
					seen.insert(entry.at("input"));
				else
					EXPECT_TRUE(seen.count(entry.at("input"))) << "the same share each time";
			}
		}
		EXPECT_NE(FileText(report).find("\"shard\":\"" + std::to_string(k) + "/3\""),
			std::string::npos);
	}
	EXPECT_EQ(seen.size(), 17u);
	EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size());
}

// A shard handed its share of the listing (what --dry-run --shard K/N
// printed) converts and reports what the shard that lists the whole job
// itself does, names that JSON escapes or that are not UTF-8 included.
TEST_F(Convert, ShareOfTheListingConvertsAsItsShard)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	std::string logo = FileText(tree + "/real/cmake-logo.gif");
	PutFile(tree + "/odd/quote\"back\\slash.gif", logo);
	PutFile(tree + "/odd/latin\xe9 \xc3\xa9.gif", logo);
	std::string out = fDir + "/out";
	auto withoutTimes = [](const std::string& report) {
		std::vector<std::map<std::string, std::string>> entries = ReportEntries(report);
		for (auto& entry : entries)
			entry.erase("ms");
		return entries;
	};
	size_t total = 0;
	for (int k = 1; k <= 3; k++) {
		std::string shard = std::to_string(k) + "/3";
		SCOPED_TRACE(shard);
		CommandResult listed = RunTranskit(
			{"convert", "--to", "png", "-o", out, "-r", tree, "--shard", shard, "--dry-run"});
		ASSERT_EQ(listed.exitCode, 0) << listed.err;
		PutFile(fDir + "/share", listed.out);

		CommandResult own = RunTranskit({"convert", "--to", "png", "-o", out, "-r", tree, "--shard",
			shard, "--report", fDir + "/own.json"});
		EXPECT_LE(own.exitCode, 1) << own.err;
		std::map<std::string, std::string> written;
		for (const std::string& file : FilesUnder(out))
			written[file] = FileText(out + "/" + file);
		ASSERT_EQ(system(("rm -rf '" + out + "'").c_str()), 0);

		CommandResult shared = RunTranskit({"convert", "--to", "png", "-o", out, "-r", tree,
			"--shard", shard, "--share", fDir + "/share", "--report", fDir + "/shared.json"});
		EXPECT_EQ(shared.exitCode, own.exitCode) << shared.err;
		std::map<std::string, std::string> again;
		for (const std::string& file : FilesUnder(out))
			again[file] = FileText(out + "/" + file);
		EXPECT_EQ(again, written);
		EXPECT_EQ(withoutTimes(FileText(fDir + "/shared.json")),
			withoutTimes(FileText(fDir + "/own.json")));
		EXPECT_NE(FileText(fDir + "/shared.json").find("\"shard\":\"" + shard + "\""),
			std::string::npos);
		total += ReportEntries(FileText(fDir + "/shared.json")).size();
		ASSERT_EQ(system(("rm -rf '" + out + "'").c_str()), 0);
	}
	EXPECT_EQ(total, 19u);
}

// A share is refused whole when it is not the dry run's lines, and asks for
// the shard it belongs to; an input gone since the listing fails alone.
TEST_F(Convert, ShareMistakesAreToldBeforeAnythingIsWritten)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	std::string out = fDir + "/out";
	std::string share = fDir + "/share";
	PutFile(share,
		"{\"input\":\"" + tree + "/real/tk-logo64.gif\",\"output\":\"" + out + "/a.png\"}\n" + tree
			+ "/real/cmake-logo.gif\n");
	struct Case {
		std::vector<std::string> arguments;
		int exitCode;
		std::string message;
	};
	for (const Case& test : std::vector<Case>{{{"--share", share}, 2, "--share needs --shard K/N"},
			 {{"--shard", "1/1", "--share", share}, 1, share + ": line 2 is not a line of"},
			 {{"--shard", "1/1", "--share", fDir + "/missing"}, 1, "cannot open " + fDir}}) {
		std::vector<std::string> arguments = {"convert", "--to", "png", tree};
		arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, test.exitCode) << test.message;
		EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
		EXPECT_FALSE(FileExists(out + "/a.png"));
	}

	PutFile(share,
		"{\"input\":\"" + tree + "/real/tk-logo64.gif\",\"output\":\"" + out
			+ "/a.png\"}\n{\"input\":\"" + tree + "/gone.gif\",\"output\":\"" + out
			+ "/b.png\"}\n");
	// The report may not be written over the share it reads.
	const std::string shareText = FileText(share);
	CommandResult over = RunTranskit(
		{"convert", "--to", "png", tree, "--shard", "2/2", "--share", share, "--report", share});
	EXPECT_EQ(over.exitCode, 2);
	EXPECT_NE(over.err.find("--report " + share + " is the share '" + share + "'"),
		std::string::npos)
		<< over.err;
	EXPECT_EQ(FileText(share), shareText);
	EXPECT_FALSE(FileExists(out + "/a.png"));
	CommandResult result = RunTranskit({"convert", "--to", "png", tree, "--shard", "2/2", "--share",
		share, "--report", fDir + "/report.json"});
	EXPECT_EQ(result.exitCode, 1) << result.err;
	std::vector<std::map<std::string, std::string>> entries
		= ReportEntries(FileText(fDir + "/report.json"));
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(entries[0].at("result"), "converted");
	EXPECT_EQ(entries[1].at("result"), "failed");
	EXPECT_EQ(entries[1].at("status_name"), "B_ENTRY_NOT_FOUND");
	EXPECT_EQ(FilesUnder(out), std::vector<std::string>{"a.png"});
}

// A budget smaller than any file: each runs alone, and all still convert.
TEST_F(Convert, TinyMemoryBudgetStillConvertsEverything)
{
	std::string tree = fDir + "/tree";
	BuildTree(tree);
	CommandResult result = RunTranskit({"convert", "--to", "png", "-o", fDir + "/out", "-j", "4",
		"--max-memory", "1K", tree + "/real", tree + "/made"});
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(FilesUnder(fDir + "/out").size(), 9u);
}

// An output device that is full or read-only fails every file that is
// still to come: the run stops handing out files after the first such
// failure, says it once, and reports the rest as not run. The devices are
// a small tmpfs, and one remounted read-only, in a mount namespace of the
// test's own.
TEST_F(Convert, AFullOrReadOnlyDeviceStopsTheRunAndIsSaidOnce)
{
	if (CommandOutput("unshare -rm sh -c 'mount -t tmpfs -o size=64k none \"$0\" && echo mounted' '"
			+ fDir + "' 2>/dev/null")
			.find("mounted")
		== std::string::npos)
		GTEST_SKIP() << "needs unshare and a tmpfs mount in a user namespace";
	// Each output takes 16 KiB and more: a few fill 64 KiB.
	constexpr int kFiles = 24;
	std::vector<std::string> inputs;
	for (int i = 0; i < kFiles; i++) {
		inputs.push_back(fDir + "/in/f" + std::to_string(100 + i) + ".bits");
		PutFile(inputs.back(), PatternBits(64, 64, i));
	}
	struct Case {
		const char* name;
		const char* mount;  // run with the output directory as $0
		const char* statusName;
		std::string said;  // the line that tells the stop
		bool someConverted;
	};
	const std::string out = fDir + "/out";
	const std::vector<Case> cases = {
		{"full", "mount -t tmpfs -o size=64k none \"$0\"", "B_DEVICE_FULL",
			"transkit: " + out
				+ ": no space left on the device; the files not converted yet are not run\n",
			true},
		{"read-only", "mount -t tmpfs none \"$0\" && mount -o remount,ro \"$0\"",
			"B_READ_ONLY_DEVICE",
			"transkit: " + out
				+ ": read-only file system; the files not converted yet are not run\n",
			false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ASSERT_EQ(system(("rm -rf '" + out + "' && mkdir '" + out + "'").c_str()), 0);
		const std::string report = fDir + "/" + test.name + ".json";
		std::string command = std::string(TRANSKIT_BINARY) + " convert --to bits -j 3 -o \"$0\""
			+ " --report '" + report + "'";
		for (const std::string& input : inputs)
			command += " '" + input + "'";
		// The listing of the device before the namespace (and its mount) goes.
		std::string run = CommandOutput("unshare -rm sh -c '" + std::string(test.mount) + " && "
			+ command + " 2>\"$0.err\"; echo exit=$?; cd \"$0\" && ls -A' '" + out + "'");
		std::string err = FileText(out + ".err");
		EXPECT_NE(run.find("exit=1\n"), std::string::npos) << run << err;
		size_t told = 0;
		for (size_t at = err.find(test.statusName); at != std::string::npos;
			 at = err.find(test.statusName, at + 1))
			told++;
		EXPECT_EQ(told, 1u) << err;
		EXPECT_NE(err.find(test.said), std::string::npos) << err;

		std::vector<std::map<std::string, std::string>> entries = ReportEntries(FileText(report));
		ASSERT_EQ(entries.size(), size_t(kFiles));
		std::set<std::string> written;
		size_t converted = 0, failed = 0, notRun = 0;
		for (const auto& entry : entries) {
			const std::string& result = entry.at("result");
			if (result == "converted") {
				converted++;
				written.insert(entry.at("output").substr(out.size() + 1));
			} else if (result == "failed") {
				failed++;
				EXPECT_EQ(entry.at("status_name"), test.statusName);
			} else {
				EXPECT_EQ(result, "not-run");
				notRun++;
			}
		}
		EXPECT_EQ(failed, 1u);
		EXPECT_EQ(converted > 0, test.someConverted);
		// Most files never started: three were running at most.
		EXPECT_GE(notRun, size_t(kFiles) - converted - 3);
		EXPECT_NE(err.find(", " + std::to_string(notRun) + " not run\n"), std::string::npos) << err;
		// Only the whole outputs are on the device, no temporary.
		std::string listed;
		for (const std::string& name : written)
			listed += name + "\n";
		EXPECT_EQ(run.substr(run.find("exit=1\n") + 7), listed);
	}
}
