// libimagequant, opened the first time the "Best" palette needs it.
//
// A translation that does not fit a palette (every decode, every other
// palette) never maps libimagequant or the OpenMP runtime it brings, so the
// add-on loads with giflib alone. Once opened, the library stays for the life
// of the process: its worker threads may still be running its code after a
// call returns, and the runtime frees what it allocated only at exit, so
// neither may go away when this add-on is unloaded.
#ifndef IMAGE_QUANT_LIBRARY_H
#define IMAGE_QUANT_LIBRARY_H

#include <libimagequant.h>

// The entry points the quantizer uses.
struct ImageQuantLibrary {
	decltype(&liq_attr_create) attrCreate;
	decltype(&liq_attr_destroy) attrDestroy;
	decltype(&liq_set_max_colors) setMaxColors;
	decltype(&liq_set_speed) setSpeed;
	decltype(&liq_image_create_rgba) imageCreateRgba;
	decltype(&liq_image_destroy) imageDestroy;
	decltype(&liq_image_quantize) imageQuantize;
	decltype(&liq_set_dithering_level) setDitheringLevel;
	decltype(&liq_write_remapped_image) writeRemappedImage;
	decltype(&liq_get_palette) getPalette;
	decltype(&liq_result_destroy) resultDestroy;
	// The OpenMP runtime the library runs its threads on, when it has one
	// (null otherwise): the number of threads the calling thread's next
	// parallel parts use, to read and to set.
	int (*getMaxThreads)();
	void (*setNumThreads)(int);
};

// The library, opened once per process (thread-safe); null when it or one of
// its entry points cannot be found.
const ImageQuantLibrary* ImageQuant();

#endif
