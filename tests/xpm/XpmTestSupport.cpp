/*
 * Supplies both ends of an XPM test: XpmText() and BitsStream() build input, DecodeBits() and
 * Describe() turn output into text that can be compared. StdoutCapture and FailingAllocator stand
 * between the code under test and the system, to record printed lines and to measure or refuse
 * memory. LookUpX11Color() gives colours from the system's own database.
 */
#include "XpmTestSupport.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "BitmapHeader.h"

// Strings are inserted unescaped, so a quote inside an argument ends its XPM string early.
std::string XpmText(const std::string& values, const std::vector<std::string>& colors,
	const std::vector<std::string>& rows)
{
	std::string text = "/* XPM */\nstatic char *test[] = {\n\"" + values + "\",\n";
	for (const std::string& color : colors)
		text += "\"" + color + "\",\n";
	for (size_t i = 0; i < rows.size(); i++)
		text += "\"" + rows[i] + (i + 1 < rows.size() ? "\",\n" : "\"\n");
	return text + "};\n";
}

std::vector<uint8> BitsStream(int width, int height, const std::vector<uint32>& pixels)
{
	uint8 header[kBitmapHeaderSize];
	EncodeBitmapHeader(MakeBitmapHeader(uint32(width), uint32(height)), header);
	std::vector<uint8> stream(header, header + sizeof(header));
	for (uint32 argb : pixels) {
		// Lowest byte first, so 0xFF102030 is stored as 30 20 10 FF: blue, green, red, alpha.
		stream.push_back(uint8(argb));
		stream.push_back(uint8(argb >> 8));
		stream.push_back(uint8(argb >> 16));
		stream.push_back(uint8(argb >> 24));
	}
	return stream;
}

Pixels DecodeBits(const std::vector<uint8>& stream)
{
	Pixels pixels;
	if (stream.size() < kBitmapHeaderSize)
		return pixels;
	BitmapHeader header = DecodeBitmapHeader(stream.data());
	BitmapExtent extent;
	if (CheckBitmapHeader(header, &extent) != B_OK)
		return pixels;
	// Too few rows give an empty picture; bytes beyond the last row are ignored.
	if (stream.size() < kBitmapHeaderSize + size_t(header.rowBytes) * extent.height)
		return pixels;
	pixels.width = int(extent.width);
	pixels.height = int(extent.height);
	for (uint32 y = 0; y < extent.height; y++) {
		const uint8* row = stream.data() + kBitmapHeaderSize + size_t(y) * header.rowBytes;
		for (uint32 x = 0; x < extent.width; x++) {
			const uint8* p = row + 4 * x;
			pixels.argb.push_back(
				uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24));
		}
	}
	return pixels;
}

std::string Describe(const Pixels& pixels)
{
	std::string text;
	char cell[12];
	for (int y = 0; y < pixels.height; y++) {
		for (int x = 0; x < pixels.width; x++) {
			snprintf(cell, sizeof(cell), x == 0 ? "%08X" : " %08X",
				unsigned(pixels.argb[size_t(y * pixels.width + x)]));
			text += cell;
		}
		text += "\n";
	}
	return text;
}

StdoutCapture::StdoutCapture()
{
	// Text still buffered from before would otherwise be flushed into the capture file.
	fflush(stdout);
	fPath = testing::TempDir() + "xpm-stdout-XXXXXX";
	std::vector<char> name(fPath.begin(), fPath.end());
	name.push_back('\0');
	// mkstemp replaces the X's in place, so it needs a writable, terminated copy, from which the
	// real path is taken back.
	int fd = mkstemp(name.data());
	fPath = name.data();
	fSaved = dup(STDOUT_FILENO);
	dup2(fd, STDOUT_FILENO);
	close(fd);
}

StdoutCapture::~StdoutCapture()
{
	Text();
}

std::string StdoutCapture::Text()
{
	// Flushing comes before the descriptor is restored, or the last lines would miss the file. The
	// file is removed below, so only the first call returns the text; the destructor's call after
	// it finds nothing to restore or read.
	if (!fDone) {
		fflush(stdout);
		dup2(fSaved, STDOUT_FILENO);
		close(fSaved);
		fDone = true;
	}
	FILE* file = fopen(fPath.c_str(), "rb");
	std::string text;
	if (file != nullptr) {
		char buffer[4096];
		size_t count;
		while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
			text.append(buffer, count);
		fclose(file);
	}
	unlink(fPath.c_str());
	return text;
}

void* FailingAllocator::Allocate(size_t size)
{
	// Refused requests are counted too, but fLargest covers only those passed on to malloc.
	fCount++;
	if (fCount == fFailAt || (fFailAll && fFailAt > 0 && fCount > fFailAt))
		return nullptr;
	if (size > fLargest)
		fLargest = size;
	return malloc(size);
}

void FailingAllocator::Free(void* block)
{
	free(block);
}

bool LookUpX11Color(const std::string& name, uint32* rgb)
{
	// Read from the system's copy of the database, not from our table, so
	// that the comparison with libXpm stays independent of it.
	FILE* file = fopen("/etc/X11/rgb.txt", "r");
	if (file == nullptr)
		return false;
	char line[256];
	bool found = false;
	while (!found && fgets(line, sizeof(line), file) != nullptr) {
		int red, green, blue, used = 0;
		// %n stores the offset of the name after the blanks and is not counted in sscanf's result,
		// hence the test against 3. For "255 250 250", two tabs and "snow", used is 13.
		if (line[0] == '!' || sscanf(line, "%d %d %d %n", &red, &green, &blue, &used) < 3)
			continue;
		std::string entry(line + used);
		while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r'))
			entry.pop_back();
		// The comparison is exact, so case and inner blanks matter.
		if (entry == name) {
			*rgb = (uint32(red) << 16) | (uint32(green) << 8) | uint32(blue);
			found = true;
		}
	}
	fclose(file);
	return found;
}
