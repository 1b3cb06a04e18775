// The libpng and zlib functions the PNG add-on calls, each opening its
// library on first use (see LazyLibrary.h). Compiled into the module alone:
// the core, which tests and fuzzers link, calls the libraries directly.
#include <png.h>
#include <zlib.h>

#include "LazyLibrary.h"

namespace {

// The 16 at the end of the name is libpng's ABI number, so the library opened has the binary
// interface that png.h from the 1.6 series declares. The include and this name have to change
// together: structure pointers and argument types pass through the entries unconverted. Every png_
// entry below names this one object, so they all share a single handle on the library, and the
// unnamed namespace keeps it private to this source.
LazyLibrary gPng("libpng16.so.16");
// A separate object, because the add-on calls zlib directly as well as through libpng: crc32 and
// the deflate group below go here, while libpng finds zlib by its own dependency. The 1 is again
// the ABI number. The z_stream that callers fill is laid out by zlib.h, and deflateInit2_ receives
// its size and the header's version string as its last two arguments, so that zlib can refuse a
// mismatch.
LazyLibrary gZlib("libz.so.1");

// png_set_longjmp_fn's result, spelt so that it fits the macro.
using JumpBuffer = jmp_buf;

}  // namespace

// Each entry gives the library object, the return type, the function's name, its parameters and
// the same names again as call arguments. Both lists stand in parentheses so that their commas
// don't split the macro's arguments. Types must agree with the included headers. Some names are
// what header macros expand to: callers write deflateInit2 or png_jmpbuf, but deflateInit2_ and
// png_set_longjmp_fn are what gets called. png_error and png_longjmp don't return and take the
// NORETURN form. A libpng or zlib function newly called by the module belongs in this list.
LAZY_LIBRARY_ENTRY(gZlib, uLong, crc32, (uLong a, const Bytef* b, uInt c), (a, b, c))
LAZY_LIBRARY_ENTRY(gZlib, int, deflate, (z_streamp a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gZlib, uLong, deflateBound, (z_streamp a, uLong b), (a, b))
LAZY_LIBRARY_ENTRY(gZlib, int, deflateEnd, (z_streamp a), (a))
LAZY_LIBRARY_ENTRY(gZlib, int, deflateInit2_,
	(z_streamp a, int b, int c, int d, int e, int f, const char* g, int h),
	(a, b, c, d, e, f, g, h))
LAZY_LIBRARY_ENTRY(gPng, png_infop, png_create_info_struct, (png_const_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, png_structp, png_create_read_struct_2,
	(png_const_charp a, png_voidp b, png_error_ptr c, png_error_ptr d, png_voidp e,
		png_malloc_ptr f, png_free_ptr g),
	(a, b, c, d, e, f, g))
LAZY_LIBRARY_ENTRY(gPng, png_structp, png_create_write_struct_2,
	(png_const_charp a, png_voidp b, png_error_ptr c, png_error_ptr d, png_voidp e,
		png_malloc_ptr f, png_free_ptr g),
	(a, b, c, d, e, f, g))
LAZY_LIBRARY_ENTRY(gPng, void, png_destroy_read_struct,
	(png_structpp a, png_infopp b, png_infopp c), (a, b, c))
LAZY_LIBRARY_ENTRY(gPng, void, png_destroy_write_struct, (png_structpp a, png_infopp b), (a, b))
LAZY_LIBRARY_ENTRY_NORETURN(gPng, png_error, (png_const_structrp a, png_const_charp b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, png_uint_32, png_get_IHDR,
	(png_const_structrp a, png_const_inforp b, png_uint_32* c, png_uint_32* d, int* e, int* f,
		int* g, int* h, int* i),
	(a, b, c, d, e, f, g, h, i))
LAZY_LIBRARY_ENTRY(gPng, png_voidp, png_get_error_ptr, (png_const_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, png_voidp, png_get_mem_ptr, (png_const_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, size_t, png_get_rowbytes, (png_const_structrp a, png_const_inforp b),
	(a, b))
LAZY_LIBRARY_ENTRY_NORETURN(gPng, png_longjmp, (png_const_structrp a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_read_image, (png_structrp a, png_bytepp b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_read_info, (png_structrp a, png_inforp b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_read_row, (png_structrp a, png_bytep b, png_bytep c), (a, b, c))
LAZY_LIBRARY_ENTRY(gPng, void, png_read_update_info, (png_structrp a, png_inforp b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_IHDR,
	(png_const_structrp a, png_inforp b, png_uint_32 c, png_uint_32 d, int e, int f, int g, int h,
		int i),
	(a, b, c, d, e, f, g, h, i))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_PLTE,
	(png_structrp a, png_inforp b, png_const_colorp c, int d), (a, b, c, d))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_bgr, (png_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_chunk_malloc_max, (png_structrp a, png_alloc_size_t b),
	(a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_compression_buffer_size, (png_structrp a, size_t b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_compression_level, (png_structrp a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_compression_mem_level, (png_structrp a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_compression_strategy, (png_structrp a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_expand, (png_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_filler, (png_structrp a, png_uint_32 b, int c), (a, b, c))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_gray_to_rgb, (png_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, int, png_set_interlace_handling, (png_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_keep_unknown_chunks,
	(png_structrp a, int b, png_const_bytep c, int d), (a, b, c, d))
LAZY_LIBRARY_ENTRY(gPng, JumpBuffer*, png_set_longjmp_fn,
	(png_structrp a, png_longjmp_ptr b, size_t c), (a, b, c))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_read_fn, (png_structrp a, png_voidp b, png_rw_ptr c),
	(a, b, c))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_scale_16, (png_structrp a), (a))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_sig_bytes, (png_structrp a, int b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_tRNS,
	(png_structrp a, png_inforp b, png_const_bytep c, int d, png_const_color_16p e),
	(a, b, c, d, e))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_user_limits, (png_structrp a, png_uint_32 b, png_uint_32 c),
	(a, b, c))
LAZY_LIBRARY_ENTRY(gPng, void, png_set_write_fn,
	(png_structrp a, png_voidp b, png_rw_ptr c, png_flush_ptr d), (a, b, c, d))
LAZY_LIBRARY_ENTRY(gPng, void, png_write_end, (png_structrp a, png_inforp b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_write_info, (png_structrp a, png_const_inforp b), (a, b))
LAZY_LIBRARY_ENTRY(gPng, void, png_write_row, (png_structrp a, png_const_bytep b), (a, b))
