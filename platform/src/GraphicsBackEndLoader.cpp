// Finds the back end's library in the directory transkit/ beside libbe
// itself (lib/transkit in the build tree and in an installed tree), else by
// its file name through the loader's search path, and opens it once, the
// first time anything measures or draws.
#include <dlfcn.h>
#include <mutex>
#include <string>

#include "GraphicsBackEnd.h"

namespace BPrivate {

namespace {

constexpr char kBackEndDirectory[] = "transkit/";
constexpr char kBackEndFile[] = "libtranskit-be-graphics.so";

std::string DirectoryOfThisLibrary()
{
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&graphics_back_end), &info) == 0
		|| info.dli_fname == nullptr)
		return "";
	std::string path = info.dli_fname;
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

GraphicsBackEnd* Load()
{
	// The back end stays loaded until the process ends: views, fonts and
	// surfaces of it may live as long.
	void* library = nullptr;
	std::string directory = DirectoryOfThisLibrary();
	if (!directory.empty())
		library
			= dlopen((directory + kBackEndDirectory + kBackEndFile).c_str(), RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr)
		library = dlopen(kBackEndFile, RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr)
		return nullptr;
	auto entry = reinterpret_cast<GraphicsBackEnd* (*)()>(dlsym(library, "be_graphics_back_end"));
	return entry != nullptr ? entry() : nullptr;
}

}  // namespace

GraphicsBackEnd* graphics_back_end()
{
	static std::once_flag once;
	static GraphicsBackEnd* backEnd = nullptr;
	std::call_once(once, [] { backEnd = Load(); });
	return backEnd;
}

}  // namespace BPrivate
