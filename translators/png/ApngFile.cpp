#include "ApngFile.h"

#include <cstring>
#include <new>
#include <zlib.h>

#include "ByteOrder.h"
#include "FrameLimit.h"
#include "PngFormats.h"

namespace {

// A chunk's length is at most 2^31 - 1.
constexpr uint32 kMaxChunkLength = 0x7FFFFFFF;
// Data is read in pieces of this size, so a chunk's claimed length grows the
// buffer only as far as the stream really holds it.
constexpr size_t kReadPiece = 64 * 1024;
constexpr size_t kFrameControlLength = 26;

bool SameType(const uint8* bytes, const char* type)
{
	return memcmp(bytes, type, 4) == 0;
}

struct ChunkHead {
	uint32 length = 0;
	uint8 type[4] = {};
};

// The next chunk's length and type. B_OK; B_ILLEGAL_DATA for a header cut
// short or a length beyond PNG's; the stream's status.
status_t ReadChunkHead(BPositionIO* source, ChunkHead* head)
{
	uint8 bytes[8];
	ssize_t got = source->Read(bytes, sizeof(bytes));
	if (got < 0)
		return status_t(got);
	if (got != ssize_t(sizeof(bytes)))
		return B_ILLEGAL_DATA;
	head->length = LoadBigEndianInt32(bytes);
	memcpy(head->type, bytes + 4, 4);
	return head->length > kMaxChunkLength ? B_ILLEGAL_DATA : B_OK;
}

// The chunk's data appended to *data and its CRC checked.
status_t ReadChunkData(BPositionIO* source, const ChunkHead& head, std::vector<uint8>* data)
{
	uint32 crc = uint32(crc32(0, head.type, 4));
	size_t left = head.length;
	try {
		while (left > 0) {
			size_t piece = left < kReadPiece ? left : kReadPiece;
			size_t at = data->size();
			data->resize(at + piece);
			ssize_t got = source->Read(data->data() + at, piece);
			if (got < 0)
				return status_t(got);
			if (size_t(got) != piece)
				return B_ILLEGAL_DATA;
			crc = uint32(crc32(crc, data->data() + at, uInt(piece)));
			left -= piece;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	uint8 stored[4];
	ssize_t got = source->Read(stored, sizeof(stored));
	if (got < 0)
		return status_t(got);
	if (got != ssize_t(sizeof(stored)) || LoadBigEndianInt32(stored) != crc)
		return B_ILLEGAL_DATA;
	return B_OK;
}

status_t SkipChunkData(BPositionIO* source, const ChunkHead& head)
{
	off_t position = source->Position();
	if (position < 0)
		return status_t(position);
	off_t next = position + off_t(head.length) + 4;
	off_t reached = source->Seek(next, SEEK_SET);
	return reached == next ? B_OK : reached < 0 ? status_t(reached) : B_ILLEGAL_DATA;
}

// A small chunk read whole (acTL, fcTL): its data of exactly length bytes.
status_t ReadSmallChunk(BPositionIO* source, const ChunkHead& head, size_t length,
	std::vector<uint8>* data)
{
	if (head.length != length)
		return B_ILLEGAL_DATA;
	data->clear();
	return ReadChunkData(source, head, data);
}

// fcTL's fields after its sequence number, checked against the canvas.
status_t DecodeFrameControl(const uint8* bytes, const PngHeader& header, ApngFrameControl* control)
{
	control->width = LoadBigEndianInt32(bytes);
	control->height = LoadBigEndianInt32(bytes + 4);
	control->left = LoadBigEndianInt32(bytes + 8);
	control->top = LoadBigEndianInt32(bytes + 12);
	control->delayNumerator = uint16((bytes[16] << 8) | bytes[17]);
	control->delayDenominator = uint16((bytes[18] << 8) | bytes[19]);
	control->dispose = bytes[20];
	control->blend = bytes[21];
	// The rectangle within the canvas, its sums taken in 64 bits.
	if (control->width == 0 || control->height == 0
		|| uint64(control->left) + control->width > header.width
		|| uint64(control->top) + control->height > header.height)
		return B_ILLEGAL_DATA;
	if (control->dispose > kApngDisposePrevious || control->blend > kApngBlendOver)
		return B_ILLEGAL_DATA;
	return B_OK;
}

}  // namespace

uint32 ApngDelayHundredths(const ApngFrameControl& control)
{
	uint32 denominator = control.delayDenominator == 0 ? 100 : control.delayDenominator;
	return (uint32(control.delayNumerator) * 100 + denominator / 2) / denominator;
}

status_t ReadApngFile(BPositionIO* source, BMessage* settings, ApngFile* file)
{
	if (status_t status = ReadPngSignature(source); status != B_OK)
		return status == B_NO_TRANSLATOR ? B_ILLEGAL_DATA : status;
	if (status_t status = ReadPngHeader(source, &file->header); status != B_OK)
		return status;
	if (status_t status = CheckPixelLimit(file->header.width, file->header.height, settings);
		status != B_OK)
		return status;

	uint32 claimedFrames = 0;
	uint32 nextSequence = 0;
	bool seenImageData = false;
	bool imageDataDone = false;  // a chunk other than IDAT followed the IDATs
	bool frameOpen = false;  // the last fcTL's frame still takes data
	std::vector<uint8> small;
	try {
		for (;;) {
			ChunkHead head;
			if (status_t status = ReadChunkHead(source, &head); status != B_OK) {
				// A file cut at a chunk boundary after its last frame's
				// data is taken as it is, as for a still PNG.
				bool complete = seenImageData && !file->frames.empty()
					&& !file->frames.back().data.empty()
					&& (!file->animated || file->frames.size() == claimedFrames);
				return complete && status == B_ILLEGAL_DATA ? B_OK : status;
			}
			bool isImageData = SameType(head.type, "IDAT");
			if (seenImageData && !isImageData)
				imageDataDone = true;
			if (SameType(head.type, "IEND"))
				break;
			if (isImageData) {
				if (imageDataDone)
					return B_ILLEGAL_DATA;
				if (!seenImageData) {
					seenImageData = true;
					if (!file->animated) {
						// A still PNG: its image is the one frame.
						file->frames.emplace_back();
						file->frames.back().control.width = file->header.width;
						file->frames.back().control.height = file->header.height;
					}
					// Without an fcTL before it, the image of an animated
					// PNG is for viewers that do not animate, no frame.
					file->defaultImageIsFrame = !file->frames.empty();
				}
				status_t status = file->defaultImageIsFrame
					? ReadChunkData(source, head, &file->frames.front().data)
					: SkipChunkData(source, head);
				if (status != B_OK)
					return status;
				continue;
			}
			if (SameType(head.type, "PLTE") && !seenImageData) {
				file->palette.clear();
				if (status_t status = ReadChunkData(source, head, &file->palette); status != B_OK)
					return status;
			} else if (SameType(head.type, "tRNS") && !seenImageData) {
				file->transparency.clear();
				if (status_t status = ReadChunkData(source, head, &file->transparency);
					status != B_OK)
					return status;
			} else if (SameType(head.type, "acTL") && !seenImageData && !file->animated) {
				if (status_t status = ReadSmallChunk(source, head, 8, &small); status != B_OK)
					return status;
				claimedFrames = LoadBigEndianInt32(small.data());
				file->plays = LoadBigEndianInt32(small.data() + 4);
				if (claimedFrames == 0 || claimedFrames > kMaxChunkLength)
					return B_ILLEGAL_DATA;
				if (ExceedsFrameLimit(settings, claimedFrames))
					return B_LIMIT_REACHED;
				file->animated = true;
			} else if (SameType(head.type, "fcTL") && file->animated) {
				if (status_t status = ReadSmallChunk(source, head, kFrameControlLength, &small);
					status != B_OK)
					return status;
				if (LoadBigEndianInt32(small.data()) != nextSequence++)
					return B_ILLEGAL_DATA;
				// A frame with no data, more frames than claimed, or a
				// second frame before the image data.
				if ((frameOpen && file->frames.back().data.empty())
					|| file->frames.size() >= claimedFrames
					|| (!seenImageData && !file->frames.empty()))
					return B_ILLEGAL_DATA;
				ApngFrameControl control;
				if (status_t status = DecodeFrameControl(small.data() + 4, file->header, &control);
					status != B_OK)
					return status;
				// The frame the IDAT holds covers the canvas.
				if (!seenImageData
					&& (control.left != 0 || control.top != 0 || control.width != file->header.width
						|| control.height != file->header.height))
					return B_ILLEGAL_DATA;
				file->frames.emplace_back();
				file->frames.back().control = control;
				frameOpen = seenImageData;
			} else if (SameType(head.type, "fdAT") && file->animated) {
				if (!frameOpen || head.length < 4)
					return B_ILLEGAL_DATA;
				std::vector<uint8>& data = file->frames.back().data;
				size_t at = data.size();
				if (status_t status = ReadChunkData(source, head, &data); status != B_OK)
					return status;
				if (LoadBigEndianInt32(data.data() + at) != nextSequence++)
					return B_ILLEGAL_DATA;
				data.erase(data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at) + 4);
			} else if (head.type[0] & 0x20) {
				// Another ancillary chunk: nothing a frame needs.
				if (status_t status = SkipChunkData(source, head); status != B_OK)
					return status;
			} else if (SameType(head.type, "PLTE") || SameType(head.type, "IHDR")) {
				return B_ILLEGAL_DATA;
			} else {
				// A critical chunk no decoder knows.
				return B_ILLEGAL_DATA;
			}
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (!seenImageData || file->frames.empty() || file->frames.back().data.empty())
		return B_ILLEGAL_DATA;
	if (file->animated && file->frames.size() != claimedFrames)
		return B_ILLEGAL_DATA;
	return B_OK;
}

bool ReadApngSummary(BPositionIO* source, bool withDuration, ApngSummary* summary)
{
	bool animated = false;
	bool seenImageData = false;
	std::vector<uint8> small;
	// Chunks are walked by their headers; a damaged or cut file tells what
	// it told so far.
	for (uint32 chunks = 0;; chunks++) {
		ChunkHead head;
		if (ReadChunkHead(source, &head) != B_OK || SameType(head.type, "IEND"))
			break;
		if (SameType(head.type, "IDAT")) {
			seenImageData = true;
			if (!animated || !withDuration)
				break;
		}
		if (SameType(head.type, "acTL") && !seenImageData && !animated) {
			if (ReadSmallChunk(source, head, 8, &small) != B_OK)
				return false;
			summary->frames = LoadBigEndianInt32(small.data());
			summary->plays = LoadBigEndianInt32(small.data() + 4);
			animated = summary->frames > 0;
			if (!withDuration && animated)
				continue;
		} else if (SameType(head.type, "fcTL") && animated && withDuration) {
			if (ReadSmallChunk(source, head, kFrameControlLength, &small) != B_OK)
				break;
			uint32 numerator = (uint32(small[20]) << 8) | small[21];
			uint32 denominator = (uint32(small[22]) << 8) | small[23];
			if (denominator == 0)
				denominator = 100;
			summary->durationMs += (uint64(numerator) * 1000 + denominator / 2) / denominator;
		} else if (SkipChunkData(source, head) != B_OK) {
			break;
		}
	}
	return animated;
}
