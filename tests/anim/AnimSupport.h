// Helpers of the animation and "Best" palette tests: pictures, the streams
// made of them, the built Wicket called as a host calls it, and GIF files and
// PNG files read back with giflib and libpng.
#ifndef ANIM_SUPPORT_H
#define ANIM_SUPPORT_H

#include <array>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "Message.h"
#include "TestFiles.h"

// Pixels as red, green, blue, alpha, rows top to bottom.
struct Picture {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint8> rgba;

	bool operator==(const Picture& other) const = default;
};

// A picture of one colour.
Picture Solid(uint32 width, uint32 height, std::array<uint8, 4> rgba);

// Paints the rectangle from (x0, y0) up to, not including, (x1, y1).
void Paint(Picture* picture, uint32 x0, uint32 y0, uint32 x1, uint32 y1, std::array<uint8, 4> rgba);

// Equal as a viewer shows them: every alpha equal and the colours equal
// where the pixel is not transparent.
bool LooksTheSame(const Picture& a, const Picture& b, std::string* where = nullptr);

std::vector<uint8> BitsOf(const Picture& picture);

// A 'kmed' stream of frames, each at (0, 0), with running times.
std::vector<uint8> KmedOf(uint32 width, uint32 height, const std::vector<Picture>& frames,
	const std::vector<uint32>& times);

struct Translated {
	status_t status = B_ERROR;
	std::vector<uint8> bytes;
};

Translated TranslateWith(const LoadedAddOn& addOn, const std::vector<uint8>& input, uint32 inType,
	uint32 outType, BMessage* extension);

// The frames of a 'kmed' stream, each as its own rectangle, and its times.
struct KmedFrames {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<Picture> frames;
	std::vector<int32> left;
	std::vector<int32> top;
	std::vector<uint32> times;
};
bool ParseKmed(const std::vector<uint8>& bytes, KmedFrames* frames);

// A GIF's frames composed again through the add-on, read back from the
// 'kmed' stream it writes; a failed translation or parse fails the test.
KmedFrames ComposeBack(const LoadedAddOn& wicket, const std::vector<uint8>& gif);

// A GIF as giflib's whole-file reader sees it.
struct GifFrame {
	int left = 0;
	int top = 0;
	int width = 0;
	int height = 0;
	int disposal = 0;
	int delay = -1;  // -1 without a graphic control block
	int transparent = -1;
	int colorCount = 0;  // of the table the image uses
	bool localTable = false;
};
struct GifInfo {
	int error = 0;
	int width = 0;
	int height = 0;
	int loop = -1;  // -1 without a NETSCAPE2.0 block
	int globalColors = 0;
	std::vector<GifFrame> frames;
};
GifInfo ReadGifInfo(const std::vector<uint8>& bytes);

// The first image of a GIF as a picture (transparent index alpha 0).
Picture DecodeFirstImage(const std::vector<uint8>& bytes);

// An 8-bit RGBA reading of a PNG file; width 0 when it cannot be read.
Picture ReadPngFile(const std::string& path);

// Where the Debian packages' files the tests use are.
constexpr char kPixbufTests[] = "/usr/libexec/installed-tests/gdk-pixbuf";

// Runs a command line through the shell; its exit code and standard output.
CommandResult RunShell(const std::string& command);

#endif
