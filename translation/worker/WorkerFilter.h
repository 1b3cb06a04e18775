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
// the call's number and exits. With lateMissing (a library the add-ons load
// on first use is not installed), opening a file fails with ENOENT instead,
// so that the add-on that looks for it says it is missing, as it does in the
// roster's own process; no file is opened either way.
bool FilterWorker(bool lateMissing, std::string* error);

#endif
