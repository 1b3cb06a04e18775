/*
 * Appends the blocks of a GIF file to one byte vector in the order of the calls. Each builder
 * method returns the object so that calls can be chained, and nothing checks that order or the
 * values, which lets a caller build broken files too. A valid file needs Screen first and Trailer
 * last, with Control directly before its Image. Image gets its raster data from Lzw, which uses no
 * state of the object.
 */
#include "GifBytes.h"

#include <algorithm>

// A code c stands for 2 << c entries: 2 give 0, 3 or 4 give 1, and 256 give 7.
uint8 MapSizeCode(size_t count)
{
	uint8 code = 0;
	while ((size_t(2) << code) < count)
		code++;
	return code;
}

// Low byte first, as GIF stores its numbers: 300 becomes 2C 01.
void GifBytes::_Word(uint16 value)
{
	fBytes.push_back(uint8(value & 0xFF));
	fBytes.push_back(uint8(value >> 8));
}

void GifBytes::_Map(const std::vector<Rgb>& map)
{
	for (const Rgb& color : map) {
		fBytes.push_back(color.red);
		fBytes.push_back(color.green);
		fBytes.push_back(color.blue);
	}
}

GifBytes& GifBytes::Screen(uint16 width, uint16 height, const std::vector<Rgb>& globalMap,
	uint8 background, const char* signature)
{
	// Exactly six characters are taken, without the terminating zero, so a signature must not be
	// shorter.
	fBytes.insert(fBytes.end(), signature, signature + 6);
	_Word(width);
	_Word(height);
	// packed: global map flag, colour resolution 8 bits, map size code
	uint8 packed = 0x70;
	// A map of 4 entries gives 0x70 | 0x80 | 1 = 0xF1; without a map the byte stays 0x70.
	if (!globalMap.empty())
		packed |= 0x80 | MapSizeCode(globalMap.size());
	fBytes.push_back(packed);
	fBytes.push_back(background);
	fBytes.push_back(0);  // aspect ratio
	_Map(globalMap);
	return *this;
}

GifBytes& GifBytes::Control(uint8 flags, uint16 delay, uint8 transparentIndex)
{
	fBytes.insert(fBytes.end(), {0x21, 0xF9, 0x04, flags});
	_Word(delay);
	fBytes.push_back(transparentIndex);
	fBytes.push_back(0x00);
	return *this;
}

GifBytes& GifBytes::Comment(const std::string& text)
{
	fBytes.insert(fBytes.end(), {0x21, 0xFE});
	if (!text.empty()) {
		// The length has one byte, so the text may have at most 255.
		fBytes.push_back(uint8(text.size()));
		fBytes.insert(fBytes.end(), text.begin(), text.end());
	}
	fBytes.push_back(0x00);
	return *this;
}

GifBytes& GifBytes::Image(uint16 left, uint16 top, uint16 width, uint16 height,
	const std::vector<uint8>& raster, const ImageOptions& options)
{
	fBytes.push_back(0x2C);
	_Word(left);
	_Word(top);
	_Word(width);
	_Word(height);
	uint8 packed = options.interlaced ? 0x40 : 0x00;
	if (!options.localMap.empty())
		packed |= 0x80 | MapSizeCode(options.localMap.size());
	fBytes.push_back(packed);
	_Map(options.localMap);
	std::vector<uint8> data = Lzw(raster);
	fBytes.insert(fBytes.end(), data.begin(), data.end());
	return *this;
}

GifBytes& GifBytes::Trailer()
{
	fBytes.push_back(0x3B);
	return *this;
}

GifBytes& GifBytes::Raw(const std::vector<uint8>& bytes)
{
	fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
	return *this;
}

std::vector<uint8> GifBytes::Lzw(const std::vector<uint8>& raster)
{
	uint8 highest = raster.empty() ? 0 : *std::max_element(raster.begin(), raster.end());
	// GIF allows no code size below 2, even for two colours. A highest index of 4 needs 3.
	uint32 minCodeSize = 2;
	while ((1u << minCodeSize) <= highest)
		minCodeSize++;
	uint32 clear = 1u << minCodeSize;
	uint32 width = minCodeSize + 1;

	std::vector<uint8> packed;
	uint32 accumulator = 0;
	uint32 bits = 0;
	// Packs codes from the lowest bit up and keeps fewer than 8 bits for the next call.
	auto emit = [&](uint32 code) {
		accumulator |= code << bits;
		bits += width;
		while (bits >= 8) {
			packed.push_back(uint8(accumulator & 0xFF));
			accumulator >>= 8;
			bits -= 8;
		}
	};
	// Every code after the first of a run adds a table entry; a clear code
	// every clear - 2 pixels keeps the table below the next code width.
	uint32 run = 0;
	emit(clear);
	for (uint8 index : raster) {
		if (run == clear - 2) {
			emit(clear);
			run = 0;
		}
		emit(index);
		run++;
	}
	// The end code follows the clear code. For the raster {0, 1} the 3-bit codes 4, 0, 1, 5 pack
	// to 44 0A, and the result is 02 02 44 0A 00.
	emit(clear + 1);
	if (bits > 0)
		packed.push_back(uint8(accumulator & 0xFF));

	std::vector<uint8> data{uint8(minCodeSize)};
	// A sub-block holds at most 255 bytes, so 300 are split into 255 and 45.
	for (size_t offset = 0; offset < packed.size(); offset += 255) {
		size_t count = std::min<size_t>(255, packed.size() - offset);
		data.push_back(uint8(count));
		data.insert(data.end(), packed.begin() + long(offset),
			packed.begin() + long(offset + count));
	}
	data.push_back(0x00);
	return data;
}
