#include "ImageQuantLibrary.h"

#include <dlfcn.h>

namespace {

// The name the library is installed under (its soname).
constexpr const char* kImageQuantFile = "libimagequant.so.0";

template<typename Function>
bool Find(void* library, const char* name, Function* function)
{
	*function = reinterpret_cast<Function>(dlsym(library, name));
	return *function != nullptr;
}

bool Open(ImageQuantLibrary* entries)
{
	// Never closed (RTLD_NODELETE keeps it and the OpenMP runtime loaded even
	// if the handle went away with an unloaded add-on).
	void* library = dlopen(kImageQuantFile, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
	if (library == nullptr)
		return false;
	// Looked up through the library's handle, so they are those of the
	// runtime it was linked with; a build without OpenMP has neither.
	if (!Find(library, "omp_get_max_threads", &entries->getMaxThreads)
		|| !Find(library, "omp_set_num_threads", &entries->setNumThreads)) {
		entries->getMaxThreads = nullptr;
		entries->setNumThreads = nullptr;
	}
	return Find(library, "liq_attr_create", &entries->attrCreate)
		&& Find(library, "liq_attr_destroy", &entries->attrDestroy)
		&& Find(library, "liq_set_max_colors", &entries->setMaxColors)
		&& Find(library, "liq_set_speed", &entries->setSpeed)
		&& Find(library, "liq_image_create_rgba", &entries->imageCreateRgba)
		&& Find(library, "liq_image_destroy", &entries->imageDestroy)
		&& Find(library, "liq_image_quantize", &entries->imageQuantize)
		&& Find(library, "liq_set_dithering_level", &entries->setDitheringLevel)
		&& Find(library, "liq_write_remapped_image", &entries->writeRemappedImage)
		&& Find(library, "liq_get_palette", &entries->getPalette)
		&& Find(library, "liq_result_destroy", &entries->resultDestroy);
}

}  // namespace

const ImageQuantLibrary* ImageQuant()
{
	static ImageQuantLibrary sEntries;
	static const bool sOpened = Open(&sEntries);
	return sOpened ? &sEntries : nullptr;
}
