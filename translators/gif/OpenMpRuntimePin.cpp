// libimagequant brings in the OpenMP runtime, which allocates a little when it
// is loaded and frees it only at process exit. Unloading this add-on would
// unload the runtime with it, losing those bytes on every load and unload (and
// leak checkers report them), so once the runtime is in, it stays for the life
// of the process. The add-on's own state is still discarded on unload.
#include <dlfcn.h>

namespace {

struct OpenMpRuntimePin {
	OpenMpRuntimePin()
	{
		if (void* runtime = dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
			dlclose(runtime);
	}
};

const OpenMpRuntimePin sOpenMpRuntimePin;

}  // namespace
