// Reads PNG files with the built PNG add-on (dlopen, the nine symbols, as a
// host does) and with libpng's simplified reader, and compares the pixels.
// Prints one line per file that differs or that only one of them reads, then
// a summary. Files given in a list on standard input, one path a line.
//
// usage: png-real-check ADDON.so <files.txt
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

#include "DataIO.h"
#include "TranslatorAddOn.h"

namespace {

// The other fields count only when ok is true. Rows in bgra follow each other without gaps, so two
// pictures can be compared as whole vectors.
struct Decoded {
	bool ok = false;
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint8> bgra;
};

Decoded WithLibpng(const std::vector<uint8>& bytes)
{
	Decoded result;
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
		return result;
	// Set between the two libpng calls: the first fills in the file's own format, the second
	// converts to the one found here. PNG_IMAGE_SIZE depends on it too, so the buffer is sized
	// afterwards. The byte order matches the add-on's bitmap stream.
	image.format = PNG_FORMAT_BGRA;
	result.width = image.width;
	result.height = image.height;
	result.bgra.resize(PNG_IMAGE_SIZE(image));
	// A row stride of 0 means tightly packed rows.
	result.ok = png_image_finish_read(&image, nullptr, result.bgra.data(), 0, nullptr) != 0;
	png_image_free(&image);
	return result;
}

// The casts come before the shifts so that a byte of 0x80 or more is not shifted into the sign bit
// of an int.
uint32 LoadBig(const uint8* bytes)
{
	return (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8) | bytes[3];
}

Decoded WithAddOn(translator_translate_func translate, const std::vector<uint8>& bytes)
{
	Decoded result;
	BMemoryIO source(static_cast<const void*>(bytes.data()), bytes.size());
	BMallocIO bits;
	translator_info info{};
	info.type = FourCC("PNG ");
	if (translate(&source, &info, nullptr, FourCC("bits"), &bits) != B_OK
		|| bits.BufferLength() < 32)
		return result;
	const uint8* data = static_cast<const uint8*>(bits.Buffer());
	// Offset 20 holds the bytes per row, offset 28 the length of all rows: 2560 gives a width of
	// 640, and 1228800 / 2560 a height of 480. The test for a zero width also keeps the division
	// from a zero divisor.
	result.width = LoadBig(data + 20) / 4;
	result.height = result.width == 0 ? 0 : LoadBig(data + 28) / LoadBig(data + 20);
	result.bgra.assign(data + 32, data + bits.BufferLength());
	result.ok = true;
	return result;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: png-real-check ADDON.so <files.txt\n");
		return 2;
	}
	// RTLD_NOW resolves the add-on's symbols at once, so a missing one is reported here and not in
	// the middle of the list.
	void* addOn = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
	if (addOn == nullptr) {
		fprintf(stderr, "png-real-check: %s\n", dlerror());
		return 2;
	}
	auto translate = reinterpret_cast<translator_translate_func>(dlsym(addOn, "Translate"));
	if (translate == nullptr)
		return 2;
	int files = 0, same = 0, differ = 0, neither = 0, onlyOurs = 0, onlyLibpng = 0;
	char line[4096];
	while (fgets(line, sizeof(line), stdin) != nullptr) {
		// Also right for a last line without a newline: strcspn then stops at the terminator.
		line[strcspn(line, "\n")] = '\0';
		std::ifstream in(line, std::ios::binary);
		std::vector<uint8> bytes(std::istreambuf_iterator<char>(in), {});
		files++;
		Decoded ours = WithAddOn(translate, bytes);
		Decoded theirs = WithLibpng(bytes);
		// Each file lands in exactly one of five counters, so they add up to files. Pixels are
		// compared only when both readers succeed.
		if (!ours.ok && !theirs.ok) {
			neither++;
		} else if (ours.ok != theirs.ok) {
			(ours.ok ? onlyOurs : onlyLibpng)++;
			printf("%s: only %s reads it\n", line, ours.ok ? "Bramble" : "libpng");
		} else if (ours.width == theirs.width && ours.height == theirs.height
			&& ours.bgra == theirs.bgra) {
			same++;
		} else {
			differ++;
			printf("%s: pixels differ\n", line);
		}
	}
	printf("%d files: %d the same as libpng's simplified reader, %d differ, %d read by Bramble "
		   "only, %d by libpng only, %d by neither\n",
		files, same, differ, onlyOurs, onlyLibpng, neither);
	// Differences do not change the exit status; they show only in the printed lines.
	return 0;
}
