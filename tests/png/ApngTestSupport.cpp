/*
 * Builds animated PNG files in memory from a description of their frames, and hands files to a
 * Python script to be judged. ApngChunks lays the image out as a list of chunks, which a test may
 * alter before ApngBytes adds signature, lengths and CRCs. Damaged data therefore still carries a
 * matching CRC unless the chunk's goodCrc is false.
 */
#include "ApngTestSupport.h"

#include <zlib.h>

#include "AnimSupport.h"
#include "TestFiles.h"

namespace {

void PutBig(std::vector<uint8>* bytes, uint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes->push_back(uint8(value >> shift));
}

void PutBig16(std::vector<uint8>* bytes, uint16 value)
{
	bytes->push_back(uint8(value >> 8));
	bytes->push_back(uint8(value));
}

// Rows with filter byte 0, deflated.
std::vector<uint8> Deflated(const std::vector<uint8>& rows, uint32 height)
{
	std::vector<uint8> raw;
	// Taken from the data, so depth and colour type don't matter: 8 bytes over 4 rows make 2 a
	// row.
	size_t rowBytes = height == 0 ? 0 : rows.size() / height;
	for (uint32 y = 0; y < height; y++) {
		raw.push_back(0);
		raw.insert(raw.end(), rows.begin() + ptrdiff_t(y * rowBytes),
			rows.begin() + ptrdiff_t((y + 1) * rowBytes));
	}
	// The buffer starts at zlib's worst case; compress2 sets size to the bytes written, and the
	// resize trims to it.
	uLongf size = compressBound(uLong(raw.size()));
	std::vector<uint8> out(size);
	compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
	out.resize(size);
	return out;
}

}  // namespace

std::vector<ApngTestChunk> ApngChunks(const ApngTestImage& image)
{
	std::vector<ApngTestChunk> chunks;
	std::vector<uint8> ihdr;
	PutBig(&ihdr, image.width);
	PutBig(&ihdr, image.height);
	ihdr.insert(ihdr.end(), {image.depth, image.colorType, 0, 0, 0});
	chunks.push_back({"IHDR", ihdr});
	std::vector<uint8> actl;
	PutBig(&actl, uint32(image.frames.size()));
	PutBig(&actl, image.plays);
	chunks.push_back({"acTL", actl});
	if (!image.palette.empty())
		chunks.push_back({"PLTE", image.palette});
	if (!image.transparency.empty())
		chunks.push_back({"tRNS", image.transparency});
	if (!image.hiddenDefault.empty())
		chunks.push_back({"IDAT", Deflated(image.hiddenDefault, image.height)});
	// fcTL and fdAT share one count. Three frames, the first in IDAT, give fcTL 0, fcTL 1, fdAT 2,
	// fcTL 3, fdAT 4.
	uint32 sequence = 0;
	for (size_t i = 0; i < image.frames.size(); i++) {
		const ApngTestFrame& frame = image.frames[i];
		std::vector<uint8> fctl;
		PutBig(&fctl, sequence++);
		PutBig(&fctl, frame.width);
		PutBig(&fctl, frame.height);
		PutBig(&fctl, frame.left);
		PutBig(&fctl, frame.top);
		PutBig16(&fctl, frame.delayNumerator);
		PutBig16(&fctl, frame.delayDenominator);
		fctl.push_back(frame.dispose);
		fctl.push_back(frame.blend);
		chunks.push_back({"fcTL", fctl});
		std::vector<uint8> data = Deflated(frame.rows, frame.height);
		// With a hidden default the IDAT is already taken, so the first frame goes into fdAT like
		// the rest.
		if (i == 0 && image.hiddenDefault.empty()) {
			chunks.push_back({"IDAT", data});
			continue;
		}
		std::vector<uint8> fdat;
		PutBig(&fdat, sequence++);
		fdat.insert(fdat.end(), data.begin(), data.end());
		chunks.push_back({"fdAT", fdat});
	}
	chunks.push_back({"IEND", {}});
	return chunks;
}

std::vector<uint8> ApngBytes(const std::vector<ApngTestChunk>& chunks)
{
	std::vector<uint8> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	for (const ApngTestChunk& chunk : chunks) {
		PutBig(&bytes, uint32(chunk.data.size()));
		// The CRC covers type and data but not the length. An offset is kept because the inserts
		// may move the buffer.
		size_t typeAt = bytes.size();
		bytes.insert(bytes.end(), chunk.type.begin(), chunk.type.end());
		bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.end());
		uint32 crc = uint32(crc32(0, bytes.data() + typeAt, uInt(4 + chunk.data.size())));
		PutBig(&bytes, chunk.goodCrc ? crc : crc ^ 0x5A);
	}
	return bytes;
}

std::vector<uint8> RgbaRows(const std::vector<uint32>& pixels)
{
	std::vector<uint8> rows;
	// High byte first: 0x11223380 becomes 11 22 33 80, alpha last.
	for (uint32 pixel : pixels)
		PutBig(&rows, pixel);
	return rows;
}

CommandResult PillowApng(const std::string& command, const std::string& apng,
	const std::vector<std::string>& pictures)
{
	std::string line = "/usr/bin/python3 '" + SourcePath("tests/png/apng_frames.py") + "' "
		+ command + " '" + apng + "'";
	for (const std::string& picture : pictures)
		line += " '" + picture + "'";
	// Error output joins the result, so a script failure shows up in the compared text.
	return RunShell(line + " 2>&1");
}
