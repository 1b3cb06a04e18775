// Whether a convert job's report would be written over a file of the job.
// The report is written last: over an input, a name list or an output it
// would destroy what the run read or wrote.
#ifndef REPORT_CLASH_H
#define REPORT_CLASH_H

#include <string>
#include <vector>

#include "ConvertInputs.h"

// What the report (as the user spelled it) would replace: "the name list
// 'L'", "the share 'S'", "the input 'I'" or "the output of 'I'", however
// either is spelled (see WrittenPlace.h), including an output that is a
// link leading to the report. Empty when it replaces none of them. A list
// "-" and an empty share are passed over.
std::string FindReportClash(const std::string& report, const std::vector<std::string>& lists,
	const std::string& share, const std::vector<ConvertInput>& inputs);

#endif
