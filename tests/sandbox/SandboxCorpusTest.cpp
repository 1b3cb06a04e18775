// The real add-ons under the sandbox: on the whole corpus (the fuzzers'
// seeds, the hostile and real files among them, the fixtures and the
// samples) every verb prints, exits and writes byte for byte what it does in
// the host's own process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <vector>

#include "BitmapStreamFormat.h"
#include "CliSupport.h"
#include "TestFiles.h"

namespace {

// A 128 x 128 picture of smooth colour fields and grain: enough for the
// Best palette (libimagequant) to start its OpenMP threads.
std::string PhotoBits()
{
	const uint32 side = 128;
	uint8 header[kBitmapHeaderSize];
	EncodeBitmapHeader(MakeBitmapHeader(side, side), header);
	std::string bits(reinterpret_cast<const char*>(header), sizeof(header));
	uint32 seed = 12345;
	for (uint32 y = 0; y < side; y++) {
		for (uint32 x = 0; x < side; x++) {
			seed = seed * 1103515245u + 12345u;
			int grain = int((seed >> 16) % 9) - 4;
			double u = double(x) / side;
			double v = double(y) / side;
			auto clamp = [&](double value) { return char(std::clamp(int(value) + grain, 0, 255)); };
			bits += clamp(110 + 80 * std::sin(5.0 * u * v + 0.5));
			bits += clamp(120 + 90 * std::cos(2.3 * v - 1.1 * u * u));
			bits += clamp(128 + 100 * std::sin(3.1 * u + 1.7 * v));
			bits += char(255);
		}
	}
	return bits;
}

// What a convert run says, in an order and with figures that do not hang
// on how fast each file went: its lines sorted, the summary's times (the
// seconds, the files a second, the slowest file) left out. A file's warning
// may come before or after another file's failure either way.
std::string RunWords(const std::string& text)
{
	static const std::regex times(", [0-9.]+ s, [0-9.]+ files/s, slowest .*");
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(std::regex_replace(line, times, ""));
	std::sort(lines.begin(), lines.end());
	std::string words;
	for (const std::string& line : lines)
		words += line + "\n";
	return words;
}

class SandboxCorpus : public CliTest {
protected:
	// Copies every file of the corpus into corpus/, named after its
	// directory too (two seeds share a name).
	void SetUp() override
	{
#ifdef SANDBOX_UNDER_SANITIZERS
		GTEST_SKIP() << "workers cannot run under the sanitizers (shadow memory, own allocator)";
#endif
		CliTest::SetUp();
		std::string script = "mkdir corpus\n";
		for (const char* place : {"fuzz/corpus/wicket", "fuzz/corpus/sorrel", "fuzz/corpus/bramble",
				 "fuzz/corpus/kmedreader", "tests/fixtures/gif", "tests/fixtures/png", "samples"}) {
			std::string tag = std::string(place).substr(std::string(place).rfind('/') + 1);
			script += "for f in '" + SourcePath(place) + "'/*; do cp \"$f\" corpus/" + tag
				+ "-\"${f##*/}\"; done\n";
		}
		// A bitmap stream whose stem another copy has (samples/sunset.bits
		// beside sunset.png) is renamed, so that convert's outputs do not
		// collide.
		script += "for f in corpus/*.bits; do for o in \"${f%.bits}\".*; do\n"
				  "  if [ \"$o\" != \"$f\" ]; then mv \"$f\" \"${f%.bits}-bits.bits\"; break; fi\n"
				  "done; done\n";
		script += "ls corpus | wc -l";
		CommandResult result = RunShell(script, fDir);
		ASSERT_EQ(result.exitCode, 0) << result.err;
		ASSERT_GT(std::stoi(result.out), 50);
	}

	// Runs the transkit command line both ways (in out-plain/ and
	// out-sandboxed/) and expects the same exit, output and files.
	void ExpectSame(const std::string& arguments, bool anyOrder = false)
	{
		ExpectSameScript("exec \"$TRANSKIT\" " + arguments, anyOrder);
	}

	// The same of a shell script, OUT in it the output directory; with
	// anyOrder, the words of a convert run as RunWords has them.
	void ExpectSameScript(const std::string& lines, bool anyOrder = false)
	{
		CommandResult runs[2];
		const char* modes[2] = {"plain", "sandboxed"};
		for (int i = 0; i < 2; i++) {
			std::string out = std::string("out-") + modes[i];
			std::string script = "rm -rf " + out + "; mkdir " + out + "\n"
				+ (i == 0 ? "export TRANSKIT_SANDBOX=0\n" : "export TRANSKIT_SANDBOX=1\n") + lines;
			size_t at;
			while ((at = script.find("OUT")) != std::string::npos)
				script.replace(at, 3, out);
			runs[i] = RunShell(script, fDir);
			// The messages name the output directory.
			for (std::string* text : {&runs[i].out, &runs[i].err}) {
				while ((at = text->find(out)) != std::string::npos)
					text->replace(at, out.size(), "OUT");
				if (anyOrder)
					*text = RunWords(*text);
			}
		}
		EXPECT_EQ(runs[0].exitCode, runs[1].exitCode) << lines;
		EXPECT_EQ(runs[0].out, runs[1].out) << lines;
		EXPECT_EQ(runs[0].err, runs[1].err) << lines;
		CommandResult diff
			= RunShell("diff -r out-plain out-sandboxed && ls out-plain | wc -l", fDir);
		EXPECT_EQ(diff.exitCode, 0) << lines << "\n" << diff.out;
	}
};

}  // namespace

TEST_F(SandboxCorpus, ConvertWritesTheSameFilesAndWords)
{
	for (const char* type : {"png", "gif", "xpm", "bits"}) {
		ExpectSame(std::string("convert -j 1 --to ") + type + " -o OUT corpus/*", true);
		// Files were written: a run that refused its inputs (outputs that
		// would collide) would be the same both ways and show nothing.
		CommandResult written = RunShell("find out-plain -type f | wc -l", fDir);
		EXPECT_GT(std::stoi(written.out), 50) << type;
	}
}

TEST_F(SandboxCorpus, IdentifyTellsTheSame)
{
	ExpectSame("identify corpus/*");
	ExpectSame("identify --json corpus/*");
}

TEST_F(SandboxCorpus, TranslateWithSettingsLimitsAndStreams)
{
	const char* bestGif = "translate --to gif --set palette=best --set dither=true "
						  "corpus/samples-sunset.png OUT/a.gif";
	const char* lines[] = {
		bestGif,
		"translate --to png --via kmed --compose corpus/samples-animated.gif OUT/frames.png",
		// Through the animated bitmap stream: the roster asks the add-ons
		// for that after asking for the type, where the worker answered for
		// a bitmap stream ahead.
		"translate --to apng corpus/samples-animated.gif OUT/animated.png",
		"translate --to gif --max-output 100 corpus/samples-sunset.png OUT/cut.gif",
		"translate --to png --max-pixels 100 corpus/samples-plain.gif OUT/big.png",
		"translate --to png - OUT/in.png < corpus/samples-interlaced.gif",
		// A stream is read only as far as the add-ons ask, in the worker too.
		"identify --max-input 1M - < zeros",
		"translate --max-input 2K --to gif - OUT/cut-in.gif < corpus/samples-sunset.png",
		"identify --json --max-input 100 - < corpus/sorrel-display-im6.xpm",
		"translate --to xpm corpus/wicket-huge-claim.gif OUT/huge.xpm",
		"translate -v --to gif corpus/sorrel-xbill-bsd.xpm -",
		"animate --delay 5 corpus/samples-plain.gif corpus/samples-interlaced.gif OUT/anim.gif",
		// The Best palette's threads start in the worker.
		"translate --to gif --set palette=best --set dither=true photo.bits OUT/photo.gif",
	};
	File("photo.bits", PhotoBits());
	// No add-on reads past the first bytes of these.
	File("zeros", std::string(10 << 20, '\0'));
	for (const char* line : lines)
		ExpectSame(line);
}

TEST_F(SandboxCorpus, EveryFileReadsTheSameThroughAPipe)
{
	// A pipe is copied into the worker as the add-ons read it, and read
	// there ahead within what it holds: the same pictures, words and
	// statuses as the roster's own reads of the stream.
	ExpectSameScript("for f in corpus/*; do cat \"$f\" | \"$TRANSKIT\" translate --to png - "
					 "\"OUT/${f##*/}.png\"; echo \"$f $?\"; done");
}

TEST_F(SandboxCorpus, SavedSettingsHoldInTheWorker)
{
	// The GIF add-on's saved palette (its settings file, which a worker reads
	// before its filter) makes another GIF than the default, both ways.
	std::string save = "export XDG_CONFIG_HOME=\"$PWD/config\"; mkdir config\n"
					   "\"$TRANSKIT\" panel wicket --do 'select palette=Optimized' >/dev/null\n"
					   "\"$TRANSKIT\" translate --to gif corpus/samples-sunset.png saved.gif\n"
					   "env -u XDG_CONFIG_HOME \"$TRANSKIT\" translate --to gif "
					   "corpus/samples-sunset.png default.gif\n"
					   "cmp -s saved.gif default.gif && echo same";
	CommandResult result = RunShell(save, fDir);
	ASSERT_EQ(result.exitCode, 1) << result.out << result.err;
	setenv("XDG_CONFIG_HOME", (fDir + "/config").c_str(), 1);
	ExpectSame("translate --to gif corpus/samples-sunset.png OUT/s.gif");
	unsetenv("XDG_CONFIG_HOME");
	EXPECT_EQ(Contents(Path("out-sandboxed/s.gif")), Contents(Path("saved.gif")));
}
