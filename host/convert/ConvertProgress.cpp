/*
 * Counts finished files and bytes under one mutex and reports them to a stream in the form the
 * mode sets. Finished updates the counts and, by mode, prints at once or queues messages in
 * fHeldBack; Tick turns the counts into the redrawn line. In line mode queued messages reach the
 * stream only through End, so it must be called after the last Finished or Tell.
 */
#include "ConvertProgress.h"

#include "ConvertReport.h"

// Dating the last draw one second back lets the first Tick draw without waiting out the 100 ms
// limit.
ConvertProgress::ConvertProgress(Mode mode, size_t total, int64 totalBytes, FILE* stream) :
	fMode(mode),
	fTotal(total),
	fTotalBytes(totalBytes),
	fStream(stream),
	fStart(std::chrono::steady_clock::now()),
	fLastDraw(fStart - std::chrono::seconds(1))
{
}

std::string ConvertProgress::Clock(double seconds)
{
	// Rounds to the nearest second: 59.6 becomes 60 and prints as "1:00".
	long whole = seconds < 0 ? 0 : long(seconds + 0.5);
	char text[32];
	if (whole >= 3600)
		snprintf(text, sizeof(text), "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
	else
		snprintf(text, sizeof(text), "%ld:%02ld", whole / 60, whole % 60);
	return text;
}

void ConvertProgress::Finished(const ConvertInput& input, const ConvertOutcome& outcome)
{
	std::lock_guard<std::mutex> lock(fLock);
	fDone++;
	fBytesRead += outcome.bytesIn;
	// Uses the listed size, so the ETA moves on even for a file that was not read; an unknown size
	// (-1) adds nothing.
	fBytesSettled += input.size > 0 ? input.size : 0;
	fChanged = true;
	bool failed = outcome.result == ConvertResult::kFailed;
	if (failed)
		fFailed++;
	switch (fMode) {
		case Mode::kJsonLines:
			fprintf(fStream, "%s\n", OutcomeJson(input, outcome).c_str());
			fflush(fStream);
			break;
		case Mode::kLine:
			for (const std::string& warning : outcome.warnings)
				fHeldBack.push_back("transkit: " + warning + "\n");
			if (failed)
				fHeldBack.push_back("transkit: " + outcome.message + "\n");
			break;
		case Mode::kQuiet:
			for (const std::string& warning : outcome.warnings)
				fprintf(fStream, "transkit: %s\n", warning.c_str());
			if (failed)
				fprintf(fStream, "transkit: %s\n", outcome.message.c_str());
			fflush(fStream);
			break;
	}
}

void ConvertProgress::Tell(const std::string& line)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fMode == Mode::kLine) {
		fHeldBack.push_back("transkit: " + line + "\n");
	} else if (fMode == Mode::kQuiet) {
		fprintf(fStream, "transkit: %s\n", line.c_str());
		fflush(fStream);
	}
}

void ConvertProgress::Tick()
{
	if (fMode != Mode::kLine)
		return;
	std::lock_guard<std::mutex> lock(fLock);
	auto now = std::chrono::steady_clock::now();
	// With no new results the line is still redrawn once a second, to keep the clock moving.
	if (!fChanged && fDrawn && now - fLastDraw < std::chrono::seconds(1))
		return;
	if (now - fLastDraw < std::chrono::milliseconds(100))
		return;
	fLastDraw = now;
	fChanged = false;
	_Draw();
}

// The caller must hold fLock, since the counts are read here without taking it.
void ConvertProgress::_Draw()
{
	double elapsed
		= std::chrono::duration<double>(std::chrono::steady_clock::now() - fStart).count();
	char rate[32];
	snprintf(rate, sizeof(rate), "%.1f MB/s",
		elapsed > 0 ? double(fBytesRead) / 1e6 / elapsed : 0.0);
	std::string line = std::to_string(fDone) + "/" + std::to_string(fTotal) + " files, "
		+ std::to_string(fFailed) + " failed, " + rate + ", " + Clock(elapsed);
	if (fBytesSettled > 0 && fDone < fTotal && elapsed > 0.5) {
		// Scales the elapsed time by the bytes left: 30 MB settled of 120 MB after 10 s gives 90 *
		// 10 / 30 = 30 s, shown as "0:30".
		double remaining = double(fTotalBytes - fBytesSettled) * elapsed / double(fBytesSettled);
		line += ", ETA " + Clock(remaining);
	}
	// Carriage return, the line, and erase to its end.
	fprintf(fStream, "\r%s\033[K", line.c_str());
	fflush(fStream);
	fDrawn = true;
}

void ConvertProgress::End()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fMode == Mode::kLine) {
		if (fDrawn)
			fputs("\r\033[K", fStream);
		for (const std::string& message : fHeldBack)
			fputs(message.c_str(), fStream);
		fHeldBack.clear();
		fflush(fStream);
	}
}
