// A destination stream that passes what it is given on to a regular file (a
// counting or guarding wrapper, say), which a sandboxed roster may then have
// its worker write into straight, instead of a memory file it copies out
// afterwards. The roster does so only where the file is empty and at its
// start, and tells the wrapper what it would have seen.
#ifndef _DIRECT_OUTPUT_H
#define _DIRECT_OUTPUT_H

#include "File.h"

class BDirectOutput {
public:
	// The file under this stream when the add-on may write it straight, as
	// it would through this stream; null when not (a byte limit the worker
	// would not keep, say).
	virtual BFile* DirectFile() = 0;
	// What was written straight into DirectFile(): the furthest byte, and
	// the first write that failed (B_OK for none).
	virtual void WroteDirectly(int64 reach, status_t writeError) = 0;

protected:
	~BDirectOutput() = default;
};

#endif
