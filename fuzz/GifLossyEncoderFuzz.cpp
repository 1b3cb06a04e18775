// The lossy LZW coder, read back by giflib. The input: a byte for the
// colour table's bits (1 ... 8, low three bits) and whether the image names
// a transparent index (bit 3), a byte of lossy level (0 ... 255, clamped to
// 200), a byte of transparent index, two bytes of width (little-endian,
// 1 ... 65535), then the table's colours (three bytes each) and the
// indices (as many rows as they fill, each masked to the table). giflib must read the data written,
// and read the indices the coder left in the rows; each pixel within the
// level's error of the one given, and transparent where, and only where, it
// was given transparent.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "DataIO.h"
#include "FuzzCheck.h"
#include "GifChecks.h"
#include "GifLossyEncoder.h"
#include "GifWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	if (size < 5)
		return 0;
	const int bits = (data[0] & 7) + 1;
	const int colors = 1 << bits;
	const int transparent = (data[0] & 8) != 0 ? data[2] % colors : -1;
	const int32 lossy = data[1];
	const int width = std::max(1, data[3] | (data[4] << 8));
	const size_t header = 5 + 3 * size_t(colors);
	if (size <= header)
		return 0;
	const int height = int(std::min<size_t>((size - header) / size_t(width), 65535));
	if (height == 0 || int64(width) * height > kFuzzMaxPixels)
		return 0;
	std::vector<GifColorType> table(static_cast<size_t>(colors));
	memcpy(table.data(), data + 5, 3 * size_t(colors));
	std::vector<uint8> given(data + header, data + header + size_t(width) * height);
	for (uint8& index : given)
		index &= uint8(colors - 1);

	BMallocIO stream;
	GifWriter writer;
	if (!writer.Open(&stream))
		return 0;
	GifFileType* gif = writer.Handle();
	ColorMapObject* map = GifMakeMapObject(colors, table.data());
	bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
	if (ok && transparent >= 0) {
		const GifByteType control[4] = {1, 0, 0, GifByteType(transparent)};
		ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
	}
	ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
	writer.SetLossy(lossy);
	if (ok)
		writer.StartImageData(transparent);
	std::vector<uint8> shown = given;
	for (int y = 0; ok && y < height; y++)
		ok = writer.PutLine(shown.data() + size_t(y) * width, uint32(width));
	ok = writer.Close() && ok;
	GifFreeMapObject(map);
	FuzzCheck(ok, "the lossy coder failed on a memory stream");

	const std::vector<uint8> bytes(static_cast<const uint8*>(stream.Buffer()),
		static_cast<const uint8*>(stream.Buffer()) + stream.BufferLength());
	GifMemoryInput input{&bytes, 0};
	int error = 0;
	GifFileType* read = DGifOpen(&input, ReadGifMemory, &error);
	if (!FuzzCheck(read != nullptr, "giflib cannot open the lossy GIF"))
		return 0;
	bool slurped = DGifSlurp(read) == GIF_OK && read->ImageCount == 1;
	FuzzCheck(slurped, "giflib cannot read the lossy GIF");
	if (slurped) {
		const uint8* decoded = read->SavedImages[0].RasterBits;
		FuzzCheck(memcmp(decoded, shown.data(), shown.size()) == 0,
			"giflib reads other indices than the lossy coder left");
		const uint32 allowed = LossyAllowedError(lossy);
		for (size_t i = 0; i < shown.size(); i++) {
			const int a = given[i];
			const int b = shown[i];
			FuzzCheck((a == transparent) == (b == transparent),
				"a pixel became transparent or stopped being transparent");
			const int red = table[size_t(a)].Red - table[size_t(b)].Red;
			const int green = table[size_t(a)].Green - table[size_t(b)].Green;
			const int blue = table[size_t(a)].Blue - table[size_t(b)].Blue;
			FuzzCheck(uint32(red * red + green * green + blue * blue) <= allowed,
				"a pixel strays beyond the level's error");
		}
	}
	DGifCloseFile(read, &error);
	return 0;
}
