// What a sandbox worker does once its add-ons are loaded: reads what they
// read on first use, confines itself (limits, no new privileges, the
// seccomp filter), says it is ready and serves the roster's calls over
// descriptor 3 (see SandboxProtocol.h). The transkit-worker program runs it
// after loading the add-ons itself; a worker forked by the roster's fork
// server runs it on the add-ons the server loaded.
#ifndef WORKER_SERVICE_H
#define WORKER_SERVICE_H

#include <memory>
#include <string>
#include <vector>

#include "AddOn.h"

typedef std::vector<std::unique_ptr<AddOn>> WorkerAddOns;

struct WorkerStart {
	int64 memoryBytes = 0;  // 0: no limit
	int64 outputBytes = 0;
	int64 cpuSeconds = 0;  // of the worker's whole life
	status_t loaded = B_OK;  // whether every add-on loaded, else why not
	std::string loadError;
	bool lateMissing = false;  // see FilterWorker
};

// Few malloc arenas: each thread's reserves 64 MiB of address space, and
// with libimagequant's OpenMP threads on a machine of many cores that alone
// would pass the address space limit. Called before the add-ons load.
void PrepareWorkerMemory();

// Loads the libraries the add-ons open on first use; false when one is not
// installed.
bool LoadLateLibraries();

// Confines the process and serves until the roster hangs up; the exit
// status (0 when the roster closed the socket).
int ServeWorker(const WorkerAddOns& addOns, const WorkerStart& start);

#endif
