/*
 * Makes the pictures the JPEG tests feed in and reads back what the tools write. A synthetic photo
 * goes out as PPM for the peer commands or as a bitmap for transkit, and the two readers bring
 * either result to the same packed RGB, so that tests can compare them directly. The readers
 * report malformed input by returning before ok is set. The rest runs shell commands, quotes their
 * paths and plants an EXIF orientation in a finished JPEG.
 */
#include "JpegTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<uint8> MakePhotoRgb(uint32 width, uint32 height)
{
	std::vector<uint8> rgb(size_t(width) * height * 3);
	// The fixed seed makes the picture the same on every run; the generator relies on uint32
	// wrapping.
	uint32 seed = 12345;
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			seed = seed * 1103515245u + 12345u;
			// The remainder 0 to 16 becomes noise from -8 to 8.
			int noise = int((seed >> 16) % 17) - 8;
			double fx = double(x) / width;
			double fy = double(y) / height;
			int r = int(200 * fx + 40 * std::sin(fy * 12)) + noise;
			int g = int(180 * fy + 30 * std::cos(fx * 9)) + noise;
			int b = ((x / 16 + y / 16) % 2 == 0 ? 220 : 40) + noise;
			uint8* p = &rgb[(size_t(y) * width + x) * 3];
			// Red and green can fall below zero where the sine or cosine is negative; unclamped,
			// -10 would wrap to 246.
			p[0] = uint8(r < 0 ? 0 : r > 255 ? 255 : r);
			p[1] = uint8(g < 0 ? 0 : g > 255 ? 255 : g);
			p[2] = uint8(b < 0 ? 0 : b > 255 ? 255 : b);
		}
	}
	return rgb;
}

std::vector<uint8> MakePpm(uint32 width, uint32 height, const std::vector<uint8>& rgb)
{
	std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
	std::vector<uint8> bytes(head.begin(), head.end());
	bytes.insert(bytes.end(), rgb.begin(), rgb.end());
	return bytes;
}

PnmImage ReadPnm(const std::vector<uint8>& bytes)
{
	PnmImage image;
	size_t at = 0;
	auto word = [&]() {
		while (at < bytes.size() && isspace(bytes[at]))
			at++;
		std::string text;
		while (at < bytes.size() && !isspace(bytes[at]))
			text += char(bytes[at++]);
		return text;
	};
	std::string magic = word();
	if (magic != "P6" && magic != "P5")
		return image;
	image.width = uint32(atoi(word().c_str()));
	image.height = uint32(atoi(word().c_str()));
	if (word() != "255")
		return image;
	// Exactly one whitespace byte ends the header. Skipping more would eat pixels whose value
	// happens to be that of a space or newline.
	at++;
	size_t channels = magic == "P6" ? 3 : 1;
	size_t count = size_t(image.width) * image.height;
	if (bytes.size() - at != count * channels)
		return image;
	image.rgb.resize(count * 3);
	for (size_t i = 0; i < count; i++) {
		// A P5 file's single grey sample is repeated into all three channels, so grey files
		// compare with RGB ones.
		for (size_t c = 0; c < 3; c++)
			image.rgb[i * 3 + c] = bytes[at + i * channels + (channels == 3 ? c : 0)];
	}
	image.ok = true;
	return image;
}

namespace {

uint32 Big(const uint8* p)
{
	return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
}

float BigFloat(const uint8* p)
{
	uint32 bits = Big(p);
	float value;
	// Copies the bit pattern; a cast would convert the integer's value instead.
	memcpy(&value, &bits, 4);
	return value;
}

void PutBig(std::vector<uint8>* bytes, uint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes->push_back(uint8(value >> shift));
}

}  // namespace

BitmapImage ReadBitmap(const std::vector<uint8>& bytes)
{
	BitmapImage image;
	if (bytes.size() < 32 || memcmp(bytes.data(), "bits", 4) != 0)
		return image;
	// The bounds are inclusive, left, top, right, bottom from byte 4 on: 0 to 156 is 157 pixels
	// wide.
	image.width = uint32(BigFloat(&bytes[12]) - BigFloat(&bytes[4])) + 1;
	image.height = uint32(BigFloat(&bytes[16]) - BigFloat(&bytes[8])) + 1;
	size_t count = size_t(image.width) * image.height;
	// Only rows without padding are taken, and the size must match to the byte, so a short or
	// overlong file fails here before any pixel is read.
	if (Big(&bytes[20]) != image.width * 4 || bytes.size() != 32 + count * 4)
		return image;
	image.rgb.resize(count * 3);
	image.alpha.resize(count);
	for (size_t i = 0; i < count; i++) {
		const uint8* p = &bytes[32 + i * 4];
		// Pixels are stored blue, green, red, alpha.
		image.rgb[i * 3] = p[2];
		image.rgb[i * 3 + 1] = p[1];
		image.rgb[i * 3 + 2] = p[0];
		image.alpha[i] = p[3];
	}
	image.ok = true;
	return image;
}

std::vector<uint8> MakeBitmapOfRgba(uint32 width, uint32 height, const std::vector<uint8>& rgba)
{
	std::vector<uint8> bytes = {'b', 'i', 't', 's'};
	auto putFloat = [&](float value) {
		uint32 bits;
		memcpy(&bits, &value, 4);
		PutBig(&bytes, bits);
	};
	putFloat(0);
	putFloat(0);
	putFloat(float(width - 1));
	putFloat(float(height - 1));
	PutBig(&bytes, width * 4);
	PutBig(&bytes, 0x2008);
	PutBig(&bytes, width * height * 4);
	for (size_t i = 0; i < size_t(width) * height; i++) {
		const uint8* p = &rgba[i * 4];
		bytes.insert(bytes.end(), {p[2], p[1], p[0], p[3]});
	}
	return bytes;
}

bool RunCommand(const std::string& command)
{
	// Zero means the shell ran and the command succeeded; in a pipeline the last command's status
	// normally decides.
	return system(command.c_str()) == 0;
}

std::string Quoted(const std::string& text)
{
	// A quote inside the text closes the string, adds an escaped quote and reopens it: it's
	// becomes 'it'\''s'.
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

std::vector<uint8> WithOrientation(const std::vector<uint8>& jpeg, uint16 orientation)
{
	// "Exif\0\0", the TIFF header, one IFD of one entry, no next IFD.
	std::vector<uint8> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12,
		0x01, 3, 0, 1, 0, 0, 0, uint8(orientation), uint8(orientation >> 8), 0, 0, 0, 0, 0, 0};
	// A segment's length counts its own two bytes but not the marker: 32 + 2 = 34.
	size_t length = exif.size() + 2;
	// The new segment goes straight after the two-byte start-of-image marker, ahead of the
	// segments already there; jpeg must hold at least those two bytes.
	std::vector<uint8> out(jpeg.begin(), jpeg.begin() + 2);
	out.insert(out.end(), {0xFF, 0xE1, uint8(length >> 8), uint8(length)});
	out.insert(out.end(), exif.begin(), exif.end());
	out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
	return out;
}
