/*
 * Turns outcomes into text: one JSON object per input, a readable summary and a JSON report file.
 * AddUp must run first, as SummaryText and WriteReport both take its totals. OutcomeJson also
 * supplies the report's per-file entries, so a field changed there changes the report as well. The
 * totals hold a pointer into the inputs vector, which must therefore stay alive and unmoved until
 * their last use.
 */
#include "ConvertReport.h"

#include <cstdio>

#include "Json.h"
#include "OutputFile.h"
#include "StatusName.h"

const char* ConvertResultName(ConvertResult result)
{
	switch (result) {
		case ConvertResult::kNotRun: return "not-run";
		case ConvertResult::kConverted: return "converted";
		case ConvertResult::kSkipped: return "skipped";
		case ConvertResult::kFailed: return "failed";
		case ConvertResult::kAbandoned: return "abandoned";
	}
	// Reached only by a value outside the enum; having no default case lets compilers warn when a
	// new result is not handled.
	return "unknown";
}

namespace {

std::string Format(const char* format, double value)
{
	// snprintf cuts the result to 63 characters; format must take exactly one double.
	char text[64];
	snprintf(text, sizeof(text), format, value);
	return text;
}

std::string Megabytes(int64 bytes)
{
	// Decimal units: 1,234,567 bytes print as "1.2 MB" and 45,600 as "45.6 kB".
	if (bytes < 1000000)
		return Format("%.1f kB", double(bytes) / 1e3);
	return Format("%.1f MB", double(bytes) / 1e6);
}

}  // namespace

std::string OutcomeJson(const ConvertInput& input, const ConvertOutcome& outcome)
{
	// A null name is written below as a JSON null, without quotes.
	const char* statusName = StatusName(outcome.status);
	return "{\"input\":" + JsonString(input.path) + ",\"output\":" + JsonString(input.output)
		+ ",\"result\":\"" + ConvertResultName(outcome.result)
		+ "\",\"status\":" + std::to_string(outcome.status) + ",\"status_name\":"
		+ (statusName != nullptr ? JsonString(statusName) : std::string("null")) + ",\"message\":"
		+ JsonString(outcome.message) + ",\"bytes_in\":" + std::to_string(outcome.bytesIn)
		+ ",\"bytes_out\":" + std::to_string(outcome.bytesOut)
		+ ",\"ms\":" + Format("%.3f", outcome.milliseconds)
		+ ",\"incomplete\":" + (outcome.incomplete ? "true" : "false")
		+ ",\"flattened\":" + (outcome.flattened ? "true" : "false")
		+ ",\"kept\":" + (outcome.keptInput ? "true" : "false") + "}";
}

ConvertTotals AddUp(const std::vector<ConvertInput>& inputs,
	const std::vector<ConvertOutcome>& outcomes, double seconds)
{
	ConvertTotals totals;
	totals.files = inputs.size();
	totals.seconds = seconds;
	// Inputs beyond the end of outcomes still count in files but in no other total.
	for (size_t i = 0; i < inputs.size() && i < outcomes.size(); i++) {
		const ConvertOutcome& outcome = outcomes[i];
		switch (outcome.result) {
			case ConvertResult::kConverted: totals.converted++; break;
			case ConvertResult::kSkipped: totals.skipped++; break;
			case ConvertResult::kFailed: totals.failed++; break;
			case ConvertResult::kNotRun:
			case ConvertResult::kAbandoned: totals.notRun++; break;
		}
		if (outcome.result == ConvertResult::kConverted) {
			totals.flattened += outcome.flattened ? 1 : 0;
			totals.kept += outcome.keptInput ? 1 : 0;
		}
		totals.bytesIn += outcome.bytesIn;
		totals.bytesOut += outcome.bytesOut;
		// An abandoned file counts as not run above but can still be the slowest. The null test
		// lets in a first file of 0 ms, and the strict comparison keeps the earliest of equals.
		if (outcome.result != ConvertResult::kSkipped && outcome.result != ConvertResult::kNotRun
			&& (totals.slowest == nullptr || outcome.milliseconds > totals.slowestMilliseconds)) {
			totals.slowest = &inputs[i];
			totals.slowestMilliseconds = outcome.milliseconds;
		}
	}
	return totals;
}

std::string SummaryText(const ConvertTotals& totals)
{
	std::string text = "transkit: " + std::to_string(totals.files)
		+ (totals.files == 1 ? " file: " : " files: ") + std::to_string(totals.converted)
		+ " converted, " + std::to_string(totals.skipped) + " skipped, "
		+ std::to_string(totals.failed) + " failed";
	if (totals.notRun > 0)
		text += ", " + std::to_string(totals.notRun) + " not run";
	if (totals.flattened > 0)
		text += " (" + std::to_string(totals.flattened)
			+ (totals.flattened == 1 ? " animation" : " animations") + " became one image)";
	// Skipped files are left out of the rate: 10 converted, 5 skipped and 2 failed in 0.5 s give
	// 12 / 0.5 = 24.0 files/s.
	text += "\ntranskit: " + Megabytes(totals.bytesIn) + " in, " + Megabytes(totals.bytesOut)
		+ " out, " + Format("%.2f s", totals.seconds) + ", "
		+ Format("%.1f files/s",
			totals.seconds > 0 ? double(totals.converted + totals.failed) / totals.seconds : 0.0);
	if (totals.slowest != nullptr)
		text += ", slowest " + totals.slowest->path
			+ Format(" (%.1f ms)", totals.slowestMilliseconds);
	return text + "\n";
}

bool WriteReport(const std::string& path, const std::string& shard,
	const std::vector<ConvertInput>& inputs, const std::vector<ConvertOutcome>& outcomes,
	const ConvertTotals& totals, std::string* error)
{
	// The whole report is built in memory before the file is opened, so a single Write covers it.
	std::string text = "{";
	if (!shard.empty())
		text += "\"shard\":" + JsonString(shard) + ",";
	text += "\"files\":[\n";
	for (size_t i = 0; i < inputs.size() && i < outcomes.size(); i++)
		text += OutcomeJson(inputs[i], outcomes[i]) + (i + 1 < inputs.size() ? ",\n" : "\n");
	text += "],\n\"summary\":{\"files\":" + std::to_string(totals.files) + ",\"converted\":"
		+ std::to_string(totals.converted) + ",\"skipped\":" + std::to_string(totals.skipped)
		+ ",\"failed\":" + std::to_string(totals.failed) + ",\"not_run\":"
		+ std::to_string(totals.notRun) + ",\"bytes_in\":" + std::to_string(totals.bytesIn)
		+ ",\"bytes_out\":" + std::to_string(totals.bytesOut)
		+ ",\"seconds\":" + Format("%.3f", totals.seconds) + ",\"slowest\":"
		+ (totals.slowest != nullptr ? JsonString(totals.slowest->path) : std::string("null"))
		+ ",\"slowest_ms\":" + Format("%.3f", totals.slowestMilliseconds) + ",\"flattened\":"
		+ std::to_string(totals.flattened) + ",\"kept\":" + std::to_string(totals.kept) + "}}\n";

	OutputFile file;
	std::string problem;
	status_t status = file.Open(path, &problem);
	if (status == B_OK) {
		ssize_t written = file.Stream()->Write(text.data(), text.size());
		// A negative result is itself the status; a short count carries no status of its own, so
		// it becomes B_IO_ERROR.
		status = written < 0                 ? status_t(written)
			: size_t(written) != text.size() ? B_IO_ERROR
											 : B_OK;
		if (status != B_OK)
			problem = DescribeStatus(status);
	}
	// Commit is reached only when the whole text was written, so a failed write leaves the report
	// uncommitted.
	if (status == B_OK)
		status = file.Commit(&problem);
	if (status != B_OK) {
		*error = "cannot write the report: " + problem;
		return false;
	}
	return true;
}
