// What became of one input of a convert job.
#ifndef CONVERT_OUTCOME_H
#define CONVERT_OUTCOME_H

#include <string>
#include <vector>

#include "SupportDefs.h"

enum class ConvertResult {
	kNotRun,  // never handed out (stopped by Ctrl-C or --fail-fast)
	kConverted,
	kSkipped,  // --skip-existing found its output up to date
	kFailed,
	kAbandoned,  // running when a second Ctrl-C came; its output discarded
};

struct ConvertOutcome {
	ConvertResult result = ConvertResult::kNotRun;
	status_t status = B_CANCELED;
	std::string message;
	// What an add-on read otherwise than written, each "INPUT: words".
	std::vector<std::string> warnings;
	// The output was made of data that ended early or was damaged: kept,
	// and the run ends with status 1 as translate's does.
	bool incomplete = false;
	// An animation written as one image (FileTranslation::Flattened).
	bool flattened = false;
	// The input's own bytes written, the re-encoded GIF being larger
	// (FileTranslation::KeptInput).
	bool keptInput = false;
	int64 bytesIn = 0;
	int64 bytesOut = 0;
	double milliseconds = 0;
};

// "not-run", "converted", "skipped", "failed", "abandoned".
const char* ConvertResultName(ConvertResult result);

#endif
