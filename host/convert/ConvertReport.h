// The account of a convert job: the JSON line of each finished file (for
// --progress and the report), the JSON report of every input and the
// summary printed at the end.
#ifndef CONVERT_REPORT_H
#define CONVERT_REPORT_H

#include <string>
#include <vector>

#include "ConvertInputs.h"
#include "ConvertOutcome.h"

// {"input":..,"output":..,"result":..,"status":..,"status_name":..,"message":..,
//  "bytes_in":..,"bytes_out":..,"ms":..,"incomplete":..,"flattened":..,"kept":..},
// no newline.
std::string OutcomeJson(const ConvertInput& input, const ConvertOutcome& outcome);

struct ConvertTotals {
	size_t files = 0;
	size_t converted = 0;
	size_t skipped = 0;
	size_t failed = 0;
	size_t notRun = 0;  // not run and abandoned
	size_t flattened = 0;  // converted animations that became one image
	size_t kept = 0;  // converted by writing the input's own bytes
	int64 bytesIn = 0;
	int64 bytesOut = 0;
	double seconds = 0;
	const ConvertInput* slowest = nullptr;
	double slowestMilliseconds = 0;
};

ConvertTotals AddUp(const std::vector<ConvertInput>& inputs,
	const std::vector<ConvertOutcome>& outcomes, double seconds);

// The summary's lines, each ending in a newline:
//   "transkit: 12 files: 10 converted, 1 skipped, 1 failed"  (", 3 not run" when any,
//   then " (2 animations became one image)" when any)
//   "transkit: 1.2 MB in, 3.4 MB out, 0.52 s, 23.1 files/s, slowest a.gif (120.3 ms)"
std::string SummaryText(const ConvertTotals& totals);

// The report: {"shard":"K/N" (with a shard), "files":[ one OutcomeJson per
// line, in input order ], "summary":{...}}. Written through a temporary
// file and renamed. False with a message when it cannot be written.
bool WriteReport(const std::string& path, const std::string& shard,
	const std::vector<ConvertInput>& inputs, const std::vector<ConvertOutcome>& outcomes,
	const ConvertTotals& totals, std::string* error);

#endif
