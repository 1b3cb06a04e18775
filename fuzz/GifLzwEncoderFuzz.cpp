// Our LZW encoder against giflib's EGifPutLine. The input: a byte for the
// colour table's bits (1 ... 8) and whether the image is written twice, two
// bytes of width (little-endian, 1 ... 65535), two bytes of the stream's
// room (0: no limit), then the indices (as many rows as they fill). Both
// ways through GifWriter must give the same bytes, the same failing row and
// the same giflib code.
#include <algorithm>
#include <cstring>
#include <vector>

#include "DataIO.h"
#include "FuzzCheck.h"
#include "GifWriter.h"

namespace {

// A memory stream that holds at most limit bytes.
class FillingStream : public BMallocIO {
public:
	explicit FillingStream(size_t limit) :
		fLimit(limit)
	{
	}
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		if (size_t(position) >= fLimit)
			return B_DEVICE_FULL;
		return BMallocIO::WriteAt(position, buffer, std::min(size, fLimit - size_t(position)));
	}

private:
	size_t fLimit;
};

struct Written {
	std::vector<uint8> bytes;
	int failedRow = -1;
	int error = 0;
	bool closed = false;
};

Written Write(const uint8* indices, int bits, int width, int height, int images, size_t limit,
	bool ours)
{
	FillingStream stream(limit);
	GifWriter writer;
	Written result;
	if (!writer.Open(&stream))
		return result;
	GifFileType* gif = writer.Handle();
	ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
	bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK && !writer.Failed();
	std::vector<uint8> row(static_cast<size_t>(width));
	for (int image = 0; ok && image < images; image++) {
		ok = EGifPutImageDesc(gif, 0, 0, width, height, image == 1, nullptr) == GIF_OK
			&& !writer.Failed();
		if (ok && ours)
			writer.StartImageData();
		for (int y = 0; ok && y < height; y++) {
			memcpy(row.data(), indices + size_t(y) * width, size_t(width));
			ok = ours ? writer.PutLine(row.data(), uint32(width))
					  : EGifPutLine(gif, row.data(), width) == GIF_OK && !writer.Failed();
			if (!ok)
				result.failedRow = image * height + y;
		}
	}
	if (!ok)
		writer.NoteFailure();
	result.closed = writer.Close();
	result.error = writer.Error();
	const uint8* data = static_cast<const uint8*>(stream.Buffer());
	result.bytes.assign(data, data + stream.BufferLength());
	GifFreeMapObject(map);
	return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	if (size < 6)
		return 0;
	const int bits = (data[0] & 7) + 1;
	const int images = (data[0] & 8) != 0 ? 2 : 1;
	const int width = std::max(1, data[1] | (data[2] << 8));
	const size_t room = size_t(data[3] | (data[4] << 8));
	const size_t limit = room == 0 ? SIZE_MAX : room;
	const int height = int(std::min<size_t>((size - 5) / size_t(width), 65535));
	if (height == 0)
		return 0;
	Written theirs = Write(data + 5, bits, width, height, images, limit, false);
	Written ours = Write(data + 5, bits, width, height, images, limit, true);
	FuzzCheck(ours.bytes == theirs.bytes, "our LZW data differs from giflib's");
	FuzzCheck(ours.failedRow == theirs.failedRow, "a write failed at another row than giflib's");
	FuzzCheck(ours.error == theirs.error && ours.closed == theirs.closed,
		"the encode ended with another code than giflib's");
	return 0;
}
