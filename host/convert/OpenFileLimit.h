// How many files a process may hold open, and how a convert job shares
// them among its threads and the outputs waiting for their renames.
#ifndef OPEN_FILE_LIMIT_H
#define OPEN_FILE_LIMIT_H

#include <cstddef>

// Raises the soft limit on open files to the hard one (as far as the system
// lets it) and returns the soft limit then in force.
size_t RaiseOpenFileLimit();

struct OpenFileShare {
	int threads;  // at most the threads asked for
	size_t waiting;  // outputs that may wait for their renames, at least 1
};

// Each running translation holds up to three files (its input, its output
// and the bitmap between two add-ons once it is spooled to a file), each
// waiting output one, the rest of the process a few dozen.
OpenFileShare ShareOpenFiles(size_t limit, int threads);

#endif
