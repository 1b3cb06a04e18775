// The libjpeg functions the JPEG add-on calls, opening the library on first
// use (see LazyLibrary.h). Compiled into the module alone: the core, which
// tests and fuzzers link, calls the library directly.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "LazyLibrary.h"

namespace {

// The soname has to belong to the same ABI as the jpeglib.h compiled against: jpeg_CreateCompress
// and jpeg_CreateDecompress compare the version and struct size they are passed with the library's
// own.
LazyLibrary gJpeg("libjpeg.so.62");

}  // namespace

// Each entry gives the return type, name, parameters and the arguments to pass on, and must agree
// with the declaration in jpeglib.h. The two Create functions stand here because
// jpeg_create_compress and jpeg_create_decompress are macros that call them.
// jpeg_resync_to_restart is needed for its address, which UseJpegSource puts in the source
// manager. A libjpeg function newly called needs an entry too, to go through gJpeg.
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_CreateCompress, (j_compress_ptr a, int b, size_t c), (a, b, c))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_CreateDecompress, (j_decompress_ptr a, int b, size_t c),
	(a, b, c))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_destroy_compress, (j_compress_ptr a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_destroy_decompress, (j_decompress_ptr a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_finish_compress, (j_compress_ptr a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, boolean, jpeg_finish_decompress, (j_decompress_ptr a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, int, jpeg_read_header, (j_decompress_ptr a, boolean b), (a, b))
LAZY_LIBRARY_ENTRY(gJpeg, JDIMENSION, jpeg_read_scanlines,
	(j_decompress_ptr a, JSAMPARRAY b, JDIMENSION c), (a, b, c))
LAZY_LIBRARY_ENTRY(gJpeg, boolean, jpeg_resync_to_restart, (j_decompress_ptr a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_save_markers, (j_decompress_ptr a, int b, unsigned int c),
	(a, b, c))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_set_defaults, (j_compress_ptr a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_set_quality, (j_compress_ptr a, int b, boolean c), (a, b, c))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_simple_progression, (j_compress_ptr a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, void, jpeg_start_compress, (j_compress_ptr a, boolean b), (a, b))
LAZY_LIBRARY_ENTRY(gJpeg, boolean, jpeg_start_decompress, (j_decompress_ptr a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, struct jpeg_error_mgr*, jpeg_std_error, (struct jpeg_error_mgr * a), (a))
LAZY_LIBRARY_ENTRY(gJpeg, JDIMENSION, jpeg_write_scanlines,
	(j_compress_ptr a, JSAMPARRAY b, JDIMENSION c), (a, b, c))
