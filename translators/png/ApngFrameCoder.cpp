/*
 * Builds the raw scanlines of one rectangle in memory and compresses them in a single deflate
 * call. CodeApngFrame has the model code each row, tries the five PNG filters when a filter step
 * is wider than one byte, and appends the cheapest result behind its type byte. Two row buffers
 * take turns as current and prior, because filters predict from unfiltered bytes.
 */
#include "ApngFrameCoder.h"

#include <cstdlib>
#include <new>
#include <zlib.h>

namespace {

uint8 Paeth(int a, int b, int c)
{
	// Ties go to a, then b, then c; decoders repeat this order, so changing it corrupts images.
	// With a = 10, b = 20, c = 12, p is 18, the distances are 8, 2 and 6, and b is returned.
	int p = a + b - c;
	int pa = abs(p - a);
	int pb = abs(p - b);
	int pc = abs(p - c);
	if (pa <= pb && pa <= pc)
		return uint8(a);
	return uint8(pb <= pc ? b : c);
}

// The row filtered by type into out (without the filter byte).
void Filter(int type, const uint8* row, const uint8* prior, size_t bytes, size_t step, uint8* out)
{
	for (size_t i = 0; i < bytes; i++) {
		int a = i >= step ? row[i - step] : 0;
		int b = prior != nullptr ? prior[i] : 0;
		int c = i >= step && prior != nullptr ? prior[i - step] : 0;
		int predicted = 0;
		switch (type) {
			case 1: predicted = a; break;
			case 2: predicted = b; break;
			case 3: predicted = (a + b) / 2; break;
			case 4: predicted = Paeth(a, b, c); break;
			default: break;
		}
		// The difference wraps modulo 256: 3 - 250 is stored as 9, and the decoder's wrapping
		// addition gives 3 again.
		out[i] = uint8(row[i] - predicted);
	}
}

// The sum of the filtered bytes taken as signed, libpng's measure.
uint64 Cost(const uint8* bytes, size_t count)
{
	uint64 sum = 0;
	for (size_t i = 0; i < count; i++)
		sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
	return sum;
}

status_t Deflate(const std::vector<uint8>& raw, std::vector<uint8>* data)
{
	z_stream stream{};
	if (deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
		return B_NO_MEMORY;
	status_t status = B_OK;
	try {
		// deflateBound gives room for the worst case, so one Z_FINISH call can end the stream; the
		// buffer is cut to total_out afterwards. A failed resize is caught here so that deflateEnd
		// still runs.
		data->resize(deflateBound(&stream, uLong(raw.size())));
		stream.next_in = const_cast<Bytef*>(raw.data());
		stream.avail_in = uInt(raw.size());
		stream.next_out = data->data();
		stream.avail_out = uInt(data->size());
		if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
			status = B_NO_MEMORY;
		data->resize(stream.total_out);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	deflateEnd(&stream);
	return status;
}

}  // namespace

status_t CodeApngFrame(const ApngColorModel& model, const uint8* picture, const uint8* clear,
	uint32 canvasWidth, const ApngRect& rect, std::vector<uint8>* data)
{
	const size_t rowBytes = model.RowBytes(rect.width);
	const size_t step = model.FilterStep();
	const bool filtered = step > 1;
	std::vector<uint8> raw;
	std::vector<uint8> rows[2];
	std::vector<uint8> trial;
	std::vector<uint8> best;
	try {
		raw.reserve((rowBytes + 1) * rect.height);
		rows[0].resize(rowBytes);
		rows[1].resize(rowBytes);
		trial.resize(rowBytes);
		best.resize(rowBytes);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	const size_t canvasRow = size_t(canvasWidth) * 4;
	for (uint32 y = 0; y < rect.height; y++) {
		size_t offset = size_t(rect.top + y) * canvasRow + size_t(rect.left) * 4;
		std::vector<uint8>& row = rows[y % 2];
		const uint8* prior = y > 0 ? rows[(y + 1) % 2].data() : nullptr;
		model.CodeRow(picture + offset, clear != nullptr ? clear + offset : nullptr, rect.width,
			row.data());
		int bestType = 0;
		if (filtered) {
			uint64 bestCost = UINT64_MAX;
			for (int type = 0; type < 5; type++) {
				Filter(type, row.data(), prior, rowBytes, step, trial.data());
				uint64 cost = Cost(trial.data(), rowBytes);
				// Type 0 always beats the starting cost, so best is filled for every row; on equal
				// costs the lower type stays. The swap leaves old bytes in trial, which the next
				// Filter call overwrites.
				if (cost < bestCost) {
					bestCost = cost;
					bestType = type;
					best.swap(trial);
				}
			}
		} else {
			best.assign(row.begin(), row.end());
		}
		raw.push_back(uint8(bestType));
		raw.insert(raw.end(), best.begin(), best.end());
	}
	return Deflate(raw, data);
}
