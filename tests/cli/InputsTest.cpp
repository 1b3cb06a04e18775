// Inputs that are not regular files: devices refused wherever an input is
// named unless asked for, streams read only as far as the add-ons need and
// no further than --max-input, FIFOs never waited on by convert; and the
// words for a temporary directory that cannot take the spooled bitmap.
//
// Every run here is bounded: one that would read a device for ever or wait
// on a FIFO is killed after two minutes and fails its test instead of
// holding up the suite; where the sanitizer allows it, an address-space limit
// ends one that would fill memory sooner.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "CliSupport.h"
#include "FrontFixtures.h"

namespace {

class Inputs : public CliTest {
protected:
	// Runs script with $TK standing for transkit, bounded as above.
	CommandResult Run(const std::string& script)
	{
		return RunShell(std::string("TK() ( ") + AddressLimit()
				+ "exec timeout -s KILL 120 \"$TRANSKIT\" \"$@\"; )\n" + script,
			fDir);
	}

	static const char* AddressLimit() { return kAddressSanitizer ? "" : "ulimit -v 4000000; "; }

	// A bitmap stream's header for 1024 x 1024 RGBA: 4 MiB of pixels follow.
	void WriteLargeBitsHeader()
	{
		File("large.header", BitmapHeaderBytes(0, 0, 1023, 1023, 4096, 0x2008, 4096u * 1024u));
	}
};

TEST_F(Inputs, DevicesAreRefusedWhereverAnInputIsNamed)
{
	File("a.gif", TinyGif());
	File("list.json",
		"{\"frames\": [{\"file\": \"a.gif\", \"delay\": 5},"
		" {\"file\": \"/dev/zero\", \"delay\": 5}]}");
	ASSERT_EQ(symlink("/dev/zero", Path("zero.json").c_str()), 0);
	// A socket at a name: opening it would fail, so it is told for what it is.
	int listener = socket(AF_UNIX, SOCK_STREAM, 0);
	ASSERT_GE(listener, 0);
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	std::string socketPath = Path("s.gif");
	ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
	memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
	ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	close(listener);
	const std::set<std::string> before = Listing();
	struct Case {
		const char* script;
		const char* refused;  // the name the message gives
		const char* reason;
	};
	const char* const kDevice = "it is a character device, not a file; devices are read only "
								"with --allow-devices (or as '-', from standard input)";
	const Case cases[] = {
		{"TK identify /dev/zero", "/dev/zero", kDevice},
		{"TK translate --to png /dev/zero out.png", "/dev/zero", kDevice},
		{"TK translate --to bits /dev/urandom out.bits", "/dev/urandom", kDevice},
		{"TK animate a.gif /dev/zero out.gif", "/dev/zero", kDevice},
		{"TK animate list.json out.gif", "/dev/zero", kDevice},
		{"TK animate zero.json out.gif", "zero.json", kDevice},
		{"TK convert --to png -o out --from-list /dev/zero", "/dev/zero", kDevice},
		{"TK convert --to png -o out /dev/zero", "/dev/zero",
			"it is a character device, not a file; convert reads regular files only"},
		{"TK identify s.gif", "s.gif", "it is a socket, not a file; a socket is not read"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.script);
		CommandResult result = Run(test.script);
		EXPECT_EQ(result.exitCode, 1) << result.err;
		std::string line = "transkit: cannot open " + std::string(test.refused) + ": " + test.reason
			+ ": B_NOT_ALLOWED (0x8000000F)\n";
		EXPECT_EQ(result.err.substr(0, line.size()), line) << result.err;
		EXPECT_EQ(Listing(), before);
	}
	CommandResult json = Run("TK identify --json /dev/zero a.gif");
	EXPECT_EQ(json.exitCode, 1);
	EXPECT_EQ(json.out.substr(0, json.out.find('\n') + 1),
		"{\"file\":\"/dev/zero\",\"status\":-2147483633,\"status_name\":\"B_NOT_ALLOWED\"}\n");
	EXPECT_NE(json.out.find("{\"file\":\"a.gif\",\"status\":0,"), std::string::npos) << json.out;
}

TEST_F(Inputs, DevicesAskedForOrOnStandardInputAreReadAsFarAsNeeded)
{
	// Identification reads the first bytes of an endless device, then
	// answers.
	for (const char* script : {"TK identify --allow-devices /dev/zero",
			 "TK identify --allow-devices /dev/null", "TK identify - </dev/zero"}) {
		SCOPED_TRACE(script);
		CommandResult result = Run(script);
		EXPECT_EQ(result.exitCode, 1);
		EXPECT_NE(result.out.find(": not identified: B_NO_TRANSLATOR (0x80004800)\n"),
			std::string::npos)
			<< result.out << result.err;
		EXPECT_EQ(result.err, "");
	}
}

TEST_F(Inputs, StreamsAreReadAsFarAsNeededAndNoFurtherThanTheLimit)
{
	File("a.gif", TinyGif());
	WriteLargeBitsHeader();
	const std::string size = std::to_string(TinyGif().size());
	const std::string smaller = std::to_string(TinyGif().size() - 1);
	const std::string limited = "the input is larger than --max-input allows (1048576 bytes): "
								"B_LIMIT_REACHED (0x80000010)\n";
	// Identification needs the first bytes of a stream, not what follows.
	CommandResult endless = Run("{ cat a.gif; cat /dev/zero; } | TK identify -");
	EXPECT_EQ(endless.exitCode, 0) << endless.err;
	EXPECT_EQ(endless.out.rfind("-: GIF image ('GIF ', group 'bits', image/gif) by Wicket", 0), 0u)
		<< endless.out;

	struct Case {
		std::string script;
		int exitCode;
		std::string err;  // its whole standard error
	};
	const Case cases[] = {
		// A copy reads the whole stream: an endless one stops at the limit.
		{"{ cat large.header; cat /dev/zero; } | TK translate --to bits --max-input 1M - "
		 "out.bits",
			1, "transkit: standard input: " + limited},
		{"{ cat large.header; cat /dev/zero; } | TRANSKIT_MAX_INPUT=1M TK translate --to bits - "
		 "out.bits",
			1, "transkit: standard input: " + limited},
		{"mkfifo fifo; { cat large.header /dev/zero >fifo 2>/dev/null & }; TK translate --to bits"
		 " --max-input 1M fifo out.bits; code=$?; rm -f fifo; exit $code",
			1, "transkit: fifo: " + limited},
		{"cat /dev/zero | TK convert --to png -o out --max-input 1M --from-list -", 1,
			"transkit: standard input: " + limited},
		// A stream that fills the limit exactly is read; 0 means no limit.
		{"cat a.gif | TK translate --to bits --max-input " + size + " - out.bits", 0, ""},
		{"{ cat large.header; head -c 4M /dev/zero; } | TK translate --to bits --max-input 0 - "
		 "out.bits",
			0, ""},
		{"cat a.gif | TK translate --to bits --max-input " + smaller + " - out.bits", 1,
			"transkit: standard input: the input is larger than --max-input allows (" + smaller
				+ " bytes): B_LIMIT_REACHED (0x80000010)\n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.script);
		CommandResult result = Run(test.script);
		EXPECT_EQ(result.exitCode, test.exitCode);
		EXPECT_EQ(result.err, test.err);
		bool made = access(Path("out.bits").c_str(), F_OK) == 0;
		EXPECT_EQ(made, test.exitCode == 0);
		unlink(Path("out.bits").c_str());
	}
}

TEST_F(Inputs, ConvertRefusesAFifoAtAnInputOrAnOutputAndGoesOn)
{
	File("a.gif", TinyGif());
	File("b.gif", TinyGif());
	ASSERT_EQ(mkfifo(Path("waits.gif").c_str(), 0600), 0);
	ASSERT_EQ(mkdir(Path("out").c_str(), 0755), 0);
	ASSERT_EQ(mkfifo(Path("out/b.png").c_str(), 0600), 0);
	// Nobody writes or reads either FIFO: a worker that opened one would
	// wait for ever.
	CommandResult result = Run("TK convert --to png -o out a.gif b.gif waits.gif");
	EXPECT_EQ(result.exitCode, 1) << result.err;
	EXPECT_NE(result.err.find("transkit: cannot open waits.gif: it is a FIFO, not a file; convert "
							  "reads regular files only: B_NOT_ALLOWED (0x8000000F)\n"),
		std::string::npos)
		<< result.err;
	EXPECT_NE(result.err.find("transkit: out/b.png: cannot write: it is a FIFO, not a regular "
							  "file; only files are replaced: B_NOT_ALLOWED (0x8000000F)\n"),
		std::string::npos)
		<< result.err;
	EXPECT_NE(result.err.find("3 files: 1 converted, 0 skipped, 2 failed"), std::string::npos)
		<< result.err;
	struct stat info;
	ASSERT_EQ(lstat(Path("out/b.png").c_str(), &info), 0);
	EXPECT_TRUE(S_ISFIFO(info.st_mode));
	EXPECT_GT(Contents(Path("out/a.png")).size(), 0u);
	EXPECT_EQ(access(Path("out/waits.png").c_str(), F_OK), -1);
}

TEST_F(Inputs, ATemporaryDirectoryThatCannotTakeTheBitmapIsNamed)
{
	// A GIF whose bitmap (1600 x 1600 RGBA, 10 MB) is spooled on its way to
	// PNG.
	std::string pixels(size_t(1600) * 1600 * 4, '\0');
	File("big.bits", BitmapHeaderBytes(0, 0, 1599, 1599, 6400, 0x2008, 6400u * 1600u) + pixels);
	ASSERT_EQ(RunTranskit({"translate", "--to", "gif", Path("big.bits"), Path("big.gif")}).exitCode,
		0);
	unlink(Path("big.bits").c_str());
	const std::string missing = Path("missing");
	const std::string words = "the temporary directory " + missing
		+ " (TMPDIR) cannot take the bitmap between the add-ons: no such file or directory: "
		  "B_ENTRY_NOT_FOUND (0x80006003)\n";
	CommandResult translated = RunTranskit(
		{"translate", "--to", "png", Path("big.gif"), Path("big.png")}, "", {"TMPDIR=" + missing});
	EXPECT_EQ(translated.exitCode, 1);
	EXPECT_EQ(translated.err, "transkit: " + words);
	// convert names the file it was at, then the directory.
	CommandResult converted
		= RunTranskit({"convert", "--to", "png", Path("big.gif")}, "", {"TMPDIR=" + missing});
	EXPECT_EQ(converted.exitCode, 1);
	EXPECT_NE(converted.err.find("transkit: " + Path("big.gif") + ": " + words), std::string::npos)
		<< converted.err;
	EXPECT_EQ(Listing(), std::set<std::string>{"big.gif"});
}

}  // namespace
