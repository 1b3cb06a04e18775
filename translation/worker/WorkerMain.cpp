// transkit-worker: runs translator add-ons for a roster in a process of its
// own. It loads the add-ons named on its command line, sets its limits,
// installs its seccomp filter and then serves Identify, Translate and
// GetConfigMessage over descriptor 3 until the roster closes it, the source
// and destination in the memory files 4 and 5.
//
//     transkit-worker MEMORY_BYTES OUTPUT_BYTES CPU_SECONDS ADDON...
//
// A limit of 0 is none; CPU_SECONDS is the CPU time of the worker's whole
// life, a backstop for the roster's watch of each call (the roster retires
// a worker at half of it), so that a worker spinning after its roster died
// still ends. The roster starts it with an empty environment and
// those descriptors only. A roster that could fork its fork server (see
// SandboxZygote.h) starts its workers there instead, on the same service.
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "AddOn.h"
#include "WorkerService.h"

int main(int argc, char** argv)
{
	if (argc < 4)
		return 2;
	WorkerStart start;
	start.memoryBytes = strtoll(argv[1], nullptr, 10);
	start.outputBytes = strtoll(argv[2], nullptr, 10);
	start.cpuSeconds = strtoll(argv[3], nullptr, 10);
	PrepareWorkerMemory();

	WorkerAddOns addOns;
	for (int i = 4; i < argc && start.loaded == B_OK; i++) {
		auto addOn = std::make_unique<AddOn>();
		if (!addOn->Load(argv[i], &start.loadError))
			start.loaded = B_ERROR;
		addOns.push_back(std::move(addOn));
	}
	start.lateMissing = !LoadLateLibraries();
	return ServeWorker(addOns, start);
}
