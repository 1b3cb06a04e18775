// Helpers of the command-line tests: a scratch directory, files in it, and
// the listing of what a run left there.
#ifndef CLI_SUPPORT_H
#define CLI_SUPPORT_H

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestFiles.h"

class CliTest : public testing::Test {
protected:
	void SetUp() override;

	// Writes bytes to NAME in the scratch directory; returns its path.
	std::string File(const std::string& name, const std::string& bytes);
	std::string Path(const std::string& name) const { return fDir + "/" + name; }
	// The names in the scratch directory, hidden ones included.
	std::set<std::string> Listing() const;
	std::string Contents(const std::string& path) const;

	// A 1 x 2 RGBA32 bitmap stream.
	static std::string SmallBits();
	// A tiny GIF whose image data is cut off after the descriptor: giflib
	// identifies it, decoding fails.
	static std::string CutGif();

	std::string fDir;
};

// Runs script with bash, $TRANSKIT naming the built host and the working
// directory dir; returns the exit code and what it printed.
CommandResult RunShell(const std::string& script, const std::string& dir);

// The mode bits of a file, or -1.
int FileMode(const std::string& path);

#endif
