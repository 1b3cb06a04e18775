// The confinement a worker puts itself in once its add-ons are loaded.
#ifndef WORKER_FILTER_H
#define WORKER_FILTER_H

#include <string>

#include "SupportDefs.h"

// Address space, output file size, CPU time (each 0: none) and core size
// limits, and no new privileges.
bool LimitWorker(int64 memoryBytes, int64 outputBytes, int64 cpuSeconds, std::string* error);

// Installs the seccomp filter: reads on the socket and the three slots,
// writes on the socket and the two memory slots, seeks, sizes and
// truncations on the slots only, a descriptor received moved onto slot 2's,
// close; memory calls,
// threads (never a new process), futex, signals to itself, exit. Any other
// call raises SIGSYS, whose handler (installed here first) tells the roster
// the call's number and exits.
bool FilterWorker(std::string* error);

#endif
