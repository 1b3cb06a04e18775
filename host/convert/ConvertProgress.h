// What a convert job shows while it runs, on standard error.
//   kLine:      (a terminal) one line, redrawn at most ten times a second:
//               "123/2000 files, 2 failed, 12.3 MB/s, 0:05, ETA 1:10"; the
//               failures' messages wait until the end
//   kJsonLines: (--progress) one OutcomeJson line per finished file
//   kQuiet:     nothing but a message for each failure as it happens
#ifndef CONVERT_PROGRESS_H
#define CONVERT_PROGRESS_H

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ConvertInputs.h"
#include "ConvertOutcome.h"

class ConvertProgress {
public:
	enum class Mode { kQuiet, kLine, kJsonLines };

	ConvertProgress(Mode mode, size_t total, int64 totalBytes, FILE* stream = stderr);

	// A worker's file is done (any thread).
	void Finished(const ConvertInput& input, const ConvertOutcome& outcome);
	// A line about the whole run ("transkit: " before it), told as a
	// failure is: held back under the line, none among the JSON lines.
	void Tell(const std::string& line);
	// Redraws the line when a tenth of a second has passed since the last
	// time (the main thread calls it while it waits).
	void Tick();
	// Clears the line and prints the failures it held back.
	void End();

	// "1:05", "1:02:03".
	static std::string Clock(double seconds);

private:
	void _Draw();

	const Mode fMode;
	const size_t fTotal;
	const int64 fTotalBytes;
	FILE* fStream;
	const std::chrono::steady_clock::time_point fStart;
	std::chrono::steady_clock::time_point fLastDraw;
	std::mutex fLock;
	size_t fDone = 0;
	size_t fFailed = 0;
	int64 fBytesRead = 0;
	int64 fBytesSettled = 0;  // input sizes of the files done, read or not
	bool fDrawn = false;
	bool fChanged = true;
	std::vector<std::string> fHeldBack;
};

#endif
