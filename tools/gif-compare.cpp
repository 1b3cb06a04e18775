// Differential check of the GIF decoder against giflib on real files.
//
// For each file: the add-on translates it to 'bits' and to 'kmed' (through
// Identify and Translate, as a host calls them); giflib's whole-file reader
// decodes it independently and the painting rules of the add-on are applied
// here to giflib's images to build the expected bitmap and animated bitmap;
// both are compared byte for byte. Each decoding runs in a child process of
// its own, so a crash is recorded rather than fatal, and the child's time and
// peak memory are measured.
//
// usage: gif-compare [-q] FILE...   (or - to read the file names from stdin)
// One line per file:
//   RESULT  path  frames=N  screen=WxH  ours=bits/kmed status  giflib=code
//   time ours to bits/ours to kmed/giflib (ms)  peak KiB the same three
//   [detail] [+what the file holds]
// RESULT is one of match, DIFFER, ours-only (giflib refused the file, the
// add-on did not), both-refuse, OURS-REFUSE (giflib read it, the add-on did
// not), CRASH. With -t CUTS each file is instead cut at CUTS evenly spaced
// lengths and before its last byte, and every cut must be refused as data
// cut short (B_ILLEGAL_DATA, nothing written). With -p TRANSKIT each file
// goes through that host with --to png and --to png --via kmed, and libpng
// must read back the expected bitmap and frames. With -e variants of each
// file are decoded: three that must decode as the file does (an empty
// comment or an empty application extension before its first record, which
// giflib's whole-file reader refuses; bytes after its trailer), and three
// compared with giflib's reading of them (the screen halved, the global map
// cut to 2 entries, the global map dropped). The exit code is 1 when any DIFFER, OURS-REFUSE or CRASH
// was seen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <iostream>
#include <malloc.h>
#include <png.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "DataIO.h"
#include "GifFormats.h"
#include "TranslatorAddOn.h"

namespace {

std::vector<uint8> ReadAll(const std::string& path)
{
	std::vector<uint8> bytes;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return bytes;
	uint8 buffer[65536];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + count);
	fclose(file);
	return bytes;
}

// --- the add-on -----------------------------------------------------------

struct OurResult {
	status_t status = B_OK;
	std::vector<uint8> out;
};

OurResult TranslateWithAddOn(const std::vector<uint8>& file, uint32 outType)
{
	OurResult result;
	BMemoryIO source(static_cast<const void*>(file.data()), file.size());
	translator_info info{};
	result.status = Identify(&source, nullptr, nullptr, &info, outType);
	if (result.status != B_OK)
		return result;
	source.Seek(0, SEEK_SET);
	BMallocIO destination;
	result.status = Translate(&source, &info, nullptr, outType, &destination);
	const uint8* bytes = static_cast<const uint8*>(destination.Buffer());
	result.out.assign(bytes, bytes + destination.BufferLength());
	return result;
}

// A destination that only counts: the timings and peak memory are the
// decoder's, not those of an output held in memory.
class CountingIO : public BPositionIO {
public:
	ssize_t Read(void*, size_t) override { return 0; }
	ssize_t Write(const void*, size_t size) override
	{
		fPosition += off_t(size);
		return ssize_t(size);
	}
	ssize_t ReadAt(off_t, void*, size_t) override { return 0; }
	ssize_t WriteAt(off_t, const void*, size_t size) override { return ssize_t(size); }
	off_t Seek(off_t position, uint32) override { return fPosition = position; }
	off_t Position() const override { return fPosition; }

private:
	off_t fPosition = 0;
};

status_t TranslateToCounter(const std::vector<uint8>& file, uint32 outType)
{
	BMemoryIO source(static_cast<const void*>(file.data()), file.size());
	translator_info info{};
	if (status_t status = Identify(&source, nullptr, nullptr, &info, outType); status != B_OK)
		return status;
	source.Seek(0, SEEK_SET);
	CountingIO destination;
	return Translate(&source, &info, nullptr, outType, &destination);
}

// Translate alone (no Identify): a cut file must be refused with nothing
// written.
OurResult TranslateCut(const std::vector<uint8>& file, size_t length, uint32 outType)
{
	OurResult result;
	BMemoryIO source(static_cast<const void*>(file.data()), length);
	translator_info info{};
	info.type = GIF_TYPE;
	BMallocIO destination;
	result.status = Translate(&source, &info, nullptr, outType, &destination);
	const uint8* bytes = static_cast<const uint8*>(destination.Buffer());
	result.out.assign(bytes, bytes + destination.BufferLength());
	return result;
}

// --- giflib and the painting rules ----------------------------------------

struct GiflibFile {
	GifFileType* gif = nullptr;
	int error = 0;  // of DGifOpen or DGifSlurp; 0 when both succeeded

	explicit GiflibFile(const std::vector<uint8>& file) :
		fFile(file)
	{
		gif = DGifOpen(this, Read, &error);
		if (gif != nullptr && DGifSlurp(gif) != GIF_OK)
			error = gif->Error != 0 ? gif->Error : -1;
	}
	~GiflibFile()
	{
		int closeError;
		if (gif != nullptr)
			DGifCloseFile(gif, &closeError);
	}
	GiflibFile(const GiflibFile&) = delete;
	GiflibFile& operator=(const GiflibFile&) = delete;

private:
	static int Read(GifFileType* gif, GifByteType* buffer, int length)
	{
		auto* self = static_cast<GiflibFile*>(gif->UserData);
		size_t count = std::min(size_t(length), self->fFile.size() - self->fPosition);
		if (count > 0)
			memcpy(buffer, self->fFile.data() + self->fPosition, count);
		self->fPosition += count;
		return int(count);
	}

	const std::vector<uint8>& fFile;
	size_t fPosition = 0;
};

struct Control {
	int transparent = -1;
	uint32 delay = 100;
};

Control ControlOf(const SavedImage& image)
{
	Control control;
	for (int b = 0; b < image.ExtensionBlockCount; b++) {
		const ExtensionBlock& block = image.ExtensionBlocks[b];
		if (block.Function != GRAPHICS_EXT_FUNC_CODE || block.ByteCount < 4)
			continue;
		control.delay = uint32(block.Bytes[1]) | (uint32(block.Bytes[2]) << 8);
		if ((block.Bytes[0] & 1) != 0)
			control.transparent = block.Bytes[3];
	}
	return control;
}

const ColorMapObject* MapOf(const GifFileType* gif, const SavedImage& image)
{
	return image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
}

// Paints one pixel of colour index v; returns false when it is left alone.
bool PixelOf(const ColorMapObject* map, int v, const Control& control, bool first, uint8 pixel[4])
{
	if (v == control.transparent && !first)
		return false;
	GifColorType color{0, 0, 0};
	if (v < map->ColorCount)
		color = map->Colors[v];
	pixel[0] = color.Blue;
	pixel[1] = color.Green;
	pixel[2] = color.Red;
	pixel[3] = v == control.transparent ? 0 : 255;
	return true;
}

void PutBig(std::vector<uint8>& out, uint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(uint8(value >> shift));
}

void PutLittle(std::vector<uint8>& out, uint32 value)
{
	for (int shift = 0; shift <= 24; shift += 8)
		out.push_back(uint8(value >> shift));
}

void PutFloat(std::vector<uint8>& out, float value)
{
	uint32 bits;
	memcpy(&bits, &value, 4);
	PutBig(out, bits);
}

void PutBitmapHeader(std::vector<uint8>& out, int64 left, int64 top, uint32 width, uint32 height)
{
	PutBig(out, B_TRANSLATOR_BITMAP);
	PutFloat(out, float(left));
	PutFloat(out, float(top));
	PutFloat(out, float(left + int64(width) - 1));
	PutFloat(out, float(top + int64(height) - 1));
	PutBig(out, 4 * width);
	PutBig(out, 0x2008);
	PutBig(out, 4 * width * height);
}

std::vector<uint8> ExpectedBits(const GifFileType* gif)
{
	uint32 width = uint32(gif->SWidth);
	uint32 height = uint32(gif->SHeight);
	std::vector<uint8> out;
	PutBitmapHeader(out, 0, 0, width, height);
	std::vector<uint8> canvas(4 * size_t(width) * height, 0);
	for (int i = 0; i < gif->ImageCount; i++) {
		const SavedImage& image = gif->SavedImages[i];
		const ColorMapObject* map = MapOf(gif, image);
		if (map == nullptr)
			continue;
		Control control = ControlOf(image);
		const GifImageDesc& desc = image.ImageDesc;
		// giflib's whole-file reader has put interlaced rows in place.
		for (int r = 0; r < desc.Height; r++) {
			for (int c = 0; c < desc.Width; c++) {
				int64 x = int64(desc.Left) + c;
				int64 y = int64(desc.Top) + r;
				if (x >= width || y >= height)
					continue;
				uint8 pixel[4];
				if (PixelOf(map, image.RasterBits[size_t(r) * desc.Width + c], control, i == 0,
						pixel))
					memcpy(canvas.data() + 4 * (size_t(y) * width + size_t(x)), pixel, 4);
			}
		}
	}
	out.insert(out.end(), canvas.begin(), canvas.end());
	return out;
}

std::vector<uint8> ExpectedKmed(const GifFileType* gif)
{
	std::vector<uint8> out;
	uint32 width = uint32(gif->SWidth);
	uint32 height = uint32(gif->SHeight);
	PutBig(out, FourCC("kmed"));
	PutBig(out, 48);
	PutFloat(out, 0.0f);
	PutFloat(out, 0.0f);
	PutFloat(out, float(int64(width) - 1));
	PutFloat(out, float(int64(height) - 1));
	PutBig(out, 4 * width);
	PutBig(out, 0x2008);
	out.push_back(uint8(gif->SBackGroundColor & 0x0F));
	out.push_back(0);
	out.push_back(0);
	out.push_back(255);
	PutBig(out, 0);
	PutLittle(out, 100);
	PutLittle(out, uint32(gif->ImageCount));
	uint32 time = 0;
	for (int i = 0; i < gif->ImageCount; i++) {
		const SavedImage& image = gif->SavedImages[i];
		const GifImageDesc& desc = image.ImageDesc;
		Control control = ControlOf(image);
		time += control.delay;
		PutBig(out, FourCC("kfrm"));
		PutBig(out, 12);
		PutBig(out, time);
		PutBitmapHeader(out, desc.Left, desc.Top, uint32(desc.Width), uint32(desc.Height));
		std::vector<uint8> pixels(4 * size_t(desc.Width) * desc.Height, 0);
		const ColorMapObject* map = MapOf(gif, image);
		for (size_t p = 0; map != nullptr && p < size_t(desc.Width) * desc.Height; p++) {
			uint8 pixel[4];
			if (PixelOf(map, image.RasterBits[p], control, i == 0, pixel))
				memcpy(pixels.data() + 4 * p, pixel, 4);
		}
		out.insert(out.end(), pixels.begin(), pixels.end());
	}
	return out;
}

// --- children -------------------------------------------------------------

// What a child reports through its pipe.
struct ChildReport {
	int32 bitsStatus = 0;
	int32 kmedStatus = 0;
	int32 giflibError = 0;
	int32 frames = -1;
	uint32 width = 0;
	uint32 height = 0;
	double milliseconds = 0;
	uint32 features = 0;
	char detail[200] = {};
};

enum class Task { kOurs, kOursKmed, kGiflib, kCompare };

// What a file holds that the painting rules treat specially.
enum : uint32 {
	kInterlaced = 1 << 0,
	kLocalMap = 1 << 1,
	kTransparent = 1 << 2,
	kControlWithoutTransparency = 1 << 3,
	kBeyondScreen = 1 << 4,
	kBeyondMap = 1 << 5,
	kNoMap = 1 << 6,
	kSeveralImages = 1 << 7,
	kZeroDelay = 1 << 8,
};
constexpr int kFeatureCount = 9;
const char* const kFeatureNames[kFeatureCount]
	= {"interlaced", "local-map", "transparent", "control-without-transparency", "beyond-screen",
		"index-beyond-map", "no-map", "several-images", "zero-delay"};

uint32 FeaturesOf(const GifFileType* gif)
{
	uint32 features = gif->ImageCount > 1 ? uint32(kSeveralImages) : 0;
	for (int i = 0; i < gif->ImageCount; i++) {
		const SavedImage& image = gif->SavedImages[i];
		const GifImageDesc& desc = image.ImageDesc;
		if (desc.Interlace)
			features |= kInterlaced;
		if (desc.ColorMap != nullptr)
			features |= kLocalMap;
		if (desc.Left + desc.Width > gif->SWidth || desc.Top + desc.Height > gif->SHeight)
			features |= kBeyondScreen;
		for (int b = 0; b < image.ExtensionBlockCount; b++) {
			const ExtensionBlock& block = image.ExtensionBlocks[b];
			if (block.Function != GRAPHICS_EXT_FUNC_CODE || block.ByteCount < 4)
				continue;
			features |= (block.Bytes[0] & 1) != 0 ? uint32(kTransparent)
												  : uint32(kControlWithoutTransparency);
			if (block.Bytes[1] == 0 && block.Bytes[2] == 0)
				features |= kZeroDelay;
		}
		const ColorMapObject* map = MapOf(gif, image);
		if (map == nullptr) {
			features |= kNoMap;
			continue;
		}
		for (size_t p = 0; p < size_t(desc.Width) * desc.Height; p++) {
			if (image.RasterBits[p] >= map->ColorCount) {
				features |= kBeyondMap;
				break;
			}
		}
	}
	return features;
}

double Milliseconds(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
		.count();
}

std::string FirstDifference(const char* what, const std::vector<uint8>& ours,
	const std::vector<uint8>& expected)
{
	size_t i = 0;
	while (i < ours.size() && i < expected.size() && ours[i] == expected[i])
		i++;
	if (i == ours.size() && i == expected.size())
		return "";
	size_t differing = 0;
	for (size_t k = i; k < ours.size() && k < expected.size(); k++)
		differing += ours[k] != expected[k];
	char text[200];
	snprintf(text, sizeof(text),
		"%s: sizes %zu/%zu, first difference at %zu (%02X/%02X), %zu bytes differ", what,
		ours.size(), expected.size(), i, i < ours.size() ? ours[i] : 0,
		i < expected.size() ? expected[i] : 0, differing);
	return text;
}

// Each timing is the best of this many runs.
constexpr int kRuns = 5;

ChildReport RunTask(Task task, const std::vector<uint8>& file)
{
	ChildReport report;
	auto start = std::chrono::steady_clock::now();
	if (task == Task::kOurs || task == Task::kOursKmed) {
		// One translation per child, so that each has its own peak.
		uint32 type = task == Task::kOurs ? uint32(B_TRANSLATOR_BITMAP) : uint32(KMED_TYPE);
		report.milliseconds = 1e30;
		for (int run = 0; run < kRuns; run++) {
			start = std::chrono::steady_clock::now();
			report.bitsStatus = TranslateToCounter(file, type);
			report.milliseconds = std::min(report.milliseconds, Milliseconds(start));
		}
		return report;
	}
	GiflibFile peer(file);
	report.giflibError = peer.error;
	if (peer.gif != nullptr) {
		report.frames = peer.gif->ImageCount;
		report.width = uint32(peer.gif->SWidth);
		report.height = uint32(peer.gif->SHeight);
		if (peer.error == 0)
			report.features = FeaturesOf(peer.gif);
	}
	if (task == Task::kGiflib) {
		report.milliseconds = Milliseconds(start);
		for (int run = 1; run < kRuns; run++) {
			start = std::chrono::steady_clock::now();
			GiflibFile again(file);
			report.milliseconds = std::min(report.milliseconds, Milliseconds(start));
		}
		return report;
	}
	OurResult bits = TranslateWithAddOn(file, B_TRANSLATOR_BITMAP);
	OurResult kmed = TranslateWithAddOn(file, KMED_TYPE);
	report.bitsStatus = bits.status;
	report.kmedStatus = kmed.status;
	if (peer.error != 0 || bits.status != B_OK || kmed.status != B_OK)
		return report;
	std::string detail = FirstDifference("bits", bits.out, ExpectedBits(peer.gif));
	if (detail.empty())
		detail = FirstDifference("kmed", kmed.out, ExpectedKmed(peer.gif));
	snprintf(report.detail, sizeof(report.detail), "%s", detail.c_str());
	return report;
}

// Cuts the file at cuts places (and just before its last byte) and checks
// that each cut is refused as data cut short, with nothing written; prints
// the cuts that are not.
int CheckCuts(const std::string& path, const std::vector<uint8>& file, int cuts)
{
	std::vector<size_t> lengths;
	for (int k = 0; k < cuts; k++)
		lengths.push_back(file.size() * size_t(k) / size_t(cuts));
	if (file.size() > 0)
		lengths.push_back(file.size() - 1);
	int bad = 0;
	for (size_t length : lengths) {
		std::vector<uint8> cut(file.begin(), file.begin() + long(length));
		GiflibFile peer(cut);
		// Bytes after the trailer were cut: the GIF itself is whole.
		if (peer.error == 0)
			continue;
		for (uint32 type : {uint32(B_TRANSLATOR_BITMAP), uint32(KMED_TYPE)}) {
			OurResult ours = TranslateCut(file, length, type);
			if (ours.status == B_ILLEGAL_DATA && ours.out.empty())
				continue;
			bad++;
			printf("CUT         %s at %zu of %zu to %s: status %d, %zu bytes written, giflib %d\n",
				path.c_str(), length, file.size(), type == KMED_TYPE ? "kmed" : "bits", ours.status,
				ours.out.size(), peer.error);
		}
	}
	return bad;
}

// Reads a PNG back with libpng as 8-bit RGBA; false when libpng refuses it.
bool ReadPng(const std::string& path, uint32* width, uint32* height, std::vector<uint8>* rgba)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return false;
	image.format = PNG_FORMAT_RGBA;
	rgba->assign(PNG_IMAGE_SIZE(image), 0);
	*width = image.width;
	*height = image.height;
	bool ok = png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr) != 0;
	png_image_free(&image);
	return ok;
}

// Compares a PNG with pixels in the bitmap layout (blue, green, red, alpha).
std::string ComparePng(const std::string& path, const uint8* bitmap, uint32 width, uint32 height)
{
	uint32 pngWidth = 0;
	uint32 pngHeight = 0;
	std::vector<uint8> rgba;
	if (!ReadPng(path, &pngWidth, &pngHeight, &rgba))
		return path + ": libpng cannot read it";
	if (pngWidth != width || pngHeight != height) {
		return path + ": " + std::to_string(pngWidth) + " x " + std::to_string(pngHeight)
			+ ", wanted " + std::to_string(width) + " x " + std::to_string(height);
	}
	for (size_t p = 0; p < size_t(width) * height; p++) {
		const uint8* b = bitmap + 4 * p;
		const uint8* r = rgba.data() + 4 * p;
		if (r[0] != b[2] || r[1] != b[1] || r[2] != b[0] || r[3] != b[3])
			return path + ": pixel " + std::to_string(p) + " differs";
	}
	return "";
}

uint32 LoadBig(const uint8* bytes)
{
	return (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8) | bytes[3];
}

float LoadBigFloat(const uint8* bytes)
{
	uint32 bits = LoadBig(bytes);
	float value;
	memcpy(&value, &bits, 4);
	return value;
}

// Runs transkit on the file, --to png and --to png --via kmed, in a fresh
// directory, and compares the PNGs read back with the expected bitmap and
// frames. Prints what differs; returns the number of differences.
int CheckPng(const std::string& transkit, const std::string& path, const std::string& directory)
{
	std::vector<uint8> file = ReadAll(path);
	GiflibFile peer(file);
	if (peer.gif == nullptr || peer.error != 0)
		return 0;
	std::string quoted = "'" + path + "'";
	std::vector<std::string> problems;
	std::string out = directory + "/bits.png";
	std::string command = transkit + " translate --to png " + quoted + " " + out + " >/dev/null";
	if (system(command.c_str()) != 0)
		problems.push_back("--to png failed");
	else {
		std::vector<uint8> bits = ExpectedBits(peer.gif);
		std::string problem = ComparePng(out, bits.data() + 32, uint32(peer.gif->SWidth),
			uint32(peer.gif->SHeight));
		if (!problem.empty())
			problems.push_back(problem);
	}
	unlink(out.c_str());

	out = directory + "/frame.png";
	command = transkit + " translate --to png --via kmed " + quoted + " " + out + " >/dev/null";
	if (system(command.c_str()) != 0)
		problems.push_back("--via kmed failed");
	else {
		std::vector<uint8> kmed = ExpectedKmed(peer.gif);
		size_t offset = 48;
		for (int i = 0; i < peer.gif->ImageCount; i++) {
			char name[32];
			snprintf(name, sizeof(name), "/frame-%04d.png", i + 1);
			std::string framePath = directory + name;
			const uint8* header = kmed.data() + offset + 12;
			uint32 width = uint32(LoadBigFloat(header + 12) - LoadBigFloat(header + 4) + 1);
			uint32 height = uint32(LoadBigFloat(header + 16) - LoadBigFloat(header + 8) + 1);
			std::string problem = ComparePng(framePath, header + 32, width, height);
			if (!problem.empty())
				problems.push_back(problem);
			unlink(framePath.c_str());
			offset += 12 + 32 + LoadBig(header + 28);
		}
	}
	for (const std::string& problem : problems)
		printf("PNG         %s: %s\n", path.c_str(), problem.c_str());
	return int(problems.size());
}

// Variants of a real file that must decode as the file itself: an empty
// comment ("21 FE 00") and an application extension without data ("21 FF
// 00") before its first record, bytes after its trailer. Prints each variant
// whose bitmap or frames differ from the file's; returns how many.
int CheckVariants(const std::string& path, const std::vector<uint8>& file)
{
	GiflibFile peer(file);
	if (peer.gif == nullptr || peer.error != 0 || file.size() < 13)
		return 0;
	std::vector<uint8> bits = ExpectedBits(peer.gif);
	std::vector<uint8> kmed = ExpectedKmed(peer.gif);
	size_t records = 13;
	if ((file[10] & 0x80) != 0)
		records += 3 * (size_t(2) << (file[10] & 7));
	if (records > file.size())
		return 0;

	struct Variant {
		const char* name;
		std::vector<uint8> bytes;
	};
	std::vector<Variant> variants;
	for (uint8 label : {uint8(0xFE), uint8(0xFF)}) {
		std::vector<uint8> bytes(file.begin(), file.begin() + long(records));
		bytes.insert(bytes.end(), {0x21, label, 0x00});
		bytes.insert(bytes.end(), file.begin() + long(records), file.end());
		variants.push_back(
			{label == 0xFE ? "empty comment" : "empty application extension", bytes});
	}
	std::vector<uint8> after = file;
	after.insert(after.end(), {0x00, 0x3B, 0x21, 0xFE, 0xFF});
	variants.push_back({"bytes after the trailer", after});

	int bad = 0;
	// Variants that giflib reads as well, compared with what giflib makes of
	// them: the screen halved (images reach beyond it), the global map cut
	// to 2 entries (indices beyond it), the global map dropped (images
	// without a map of their own are not painted).
	std::vector<Variant> changed;
	std::vector<uint8> halved = file;
	halved[6] = uint8((file[6] | (file[7] << 8)) / 2);
	halved[7] = uint8(((file[6] | (file[7] << 8)) / 2) >> 8);
	halved[8] = uint8((file[8] | (file[9] << 8)) / 2);
	halved[9] = uint8(((file[8] | (file[9] << 8)) / 2) >> 8);
	changed.push_back({"the screen halved", halved});
	if ((file[10] & 0x80) != 0) {
		std::vector<uint8> small(file.begin(), file.begin() + 13 + 6);
		small[10] = uint8(file[10] & ~0x07);
		small.insert(small.end(), file.begin() + long(records), file.end());
		changed.push_back({"a 2-entry global map", small});
		std::vector<uint8> none(file.begin(), file.begin() + 13);
		none[10] = uint8(file[10] & ~0x87);
		none.insert(none.end(), file.begin() + long(records), file.end());
		changed.push_back({"no global map", none});
	}
	for (const Variant& variant : changed) {
		GiflibFile variantPeer(variant.bytes);
		if (variantPeer.gif == nullptr || variantPeer.error != 0) {
			bad++;
			printf("VARIANT     %s with %s: giflib refuses it (%d)\n", path.c_str(), variant.name,
				variantPeer.error);
			continue;
		}
		OurResult ourBits = TranslateWithAddOn(variant.bytes, B_TRANSLATOR_BITMAP);
		OurResult ourKmed = TranslateWithAddOn(variant.bytes, KMED_TYPE);
		std::string detail = ourBits.status != B_OK || ourKmed.status != B_OK
			? "refused: " + std::to_string(ourBits.status) + "/" + std::to_string(ourKmed.status)
			: FirstDifference("bits", ourBits.out, ExpectedBits(variantPeer.gif));
		if (detail.empty())
			detail = FirstDifference("kmed", ourKmed.out, ExpectedKmed(variantPeer.gif));
		if (detail.empty())
			continue;
		bad++;
		printf("VARIANT     %s with %s: %s\n", path.c_str(), variant.name, detail.c_str());
	}

	for (const Variant& variant : variants) {
		OurResult ourBits = TranslateWithAddOn(variant.bytes, B_TRANSLATOR_BITMAP);
		OurResult ourKmed = TranslateWithAddOn(variant.bytes, KMED_TYPE);
		std::string detail = ourBits.status != B_OK || ourKmed.status != B_OK
			? "refused: " + std::to_string(ourBits.status) + "/" + std::to_string(ourKmed.status)
			: FirstDifference("bits", ourBits.out, bits);
		if (detail.empty())
			detail = FirstDifference("kmed", ourKmed.out, kmed);
		if (detail.empty())
			continue;
		bad++;
		GiflibFile variantPeer(variant.bytes);
		printf("VARIANT     %s with %s: %s (giflib %d)\n", path.c_str(), variant.name,
			detail.c_str(), variantPeer.error);
	}
	return bad;
}

struct Outcome {
	ChildReport report;
	bool crashed = false;
	int signal = 0;
	long peakKiB = 0;
};

Outcome RunChild(Task task, const std::vector<uint8>& file)
{
	Outcome outcome;
	int fds[2];
	if (pipe(fds) != 0) {
		outcome.crashed = true;
		return outcome;
	}
	fflush(stdout);
	pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		// A fixed threshold: glibc would otherwise raise it after the first
		// large buffer is freed, and the repeated timing runs would keep
		// their buffers on the heap, inflating the peak beyond a single run.
		mallopt(M_MMAP_THRESHOLD, 128 * 1024);
		ChildReport report = RunTask(task, file);
		ssize_t written = write(fds[1], &report, sizeof(report));
		_exit(written == ssize_t(sizeof(report)) ? 0 : 3);
	}
	close(fds[1]);
	ssize_t got = 0;
	while (got < ssize_t(sizeof(outcome.report))) {
		ssize_t count = read(fds[0], reinterpret_cast<char*>(&outcome.report) + got,
			sizeof(outcome.report) - size_t(got));
		if (count <= 0)
			break;
		got += count;
	}
	close(fds[0]);
	int status = 0;
	struct rusage usage { };
	wait4(pid, &status, 0, &usage);
	outcome.peakKiB = usage.ru_maxrss;
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != ssize_t(sizeof(outcome.report))) {
		outcome.crashed = true;
		outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
	}
	return outcome;
}

}  // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> paths;
	bool quiet = false;
	int cuts = 0;
	std::string transkit;
	bool variants = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "-q") == 0)
			quiet = true;
		else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc)
			cuts = atoi(argv[++i]);
		else if (strcmp(argv[i], "-e") == 0)
			variants = true;
		else if (strcmp(argv[i], "-p") == 0 && i + 1 < argc)
			transkit = argv[++i];
		else if (strcmp(argv[i], "-") == 0) {
			std::string line;
			while (std::getline(std::cin, line)) {
				if (!line.empty())
					paths.push_back(line);
			}
		} else
			paths.push_back(argv[i]);
	}
	if (paths.empty()) {
		fprintf(stderr,
			"usage: gif-compare [-q] [-t CUTS | -p TRANSKIT | -e] FILE... (- reads names from "
			"stdin)\n");
		return 2;
	}

	// The memory a child holds before decoding anything.
	long baseKiB = RunChild(Task::kOurs, {}).peakKiB;

	int counts[6] = {};
	const char* names[6] = {"match", "DIFFER", "ours-only", "both-refuse", "OURS-REFUSE", "CRASH"};
	int featureCounts[kFeatureCount] = {};
	double oursTotal = 0;
	double oursKmedTotal = 0;
	long oursPeak = 0;
	long oursKmedPeak = 0;
	long giflibPeak = 0;
	double giflibTotal = 0;
	int badCuts = 0;
	int badPngs = 0;
	int badVariants = 0;
	const char* temporary = getenv("TMPDIR");
	std::string directoryName
		= std::string(temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp")
		+ "/gif-compare-XXXXXX";
	std::vector<char> directory(directoryName.begin(), directoryName.end());
	directory.push_back('\0');
	if (!transkit.empty() && mkdtemp(directory.data()) == nullptr) {
		perror("gif-compare: mkdtemp");
		return 2;
	}
	for (const std::string& path : paths) {
		std::vector<uint8> file = ReadAll(path);
		if (cuts > 0) {
			badCuts += CheckCuts(path, file, cuts);
			continue;
		}
		if (variants) {
			badVariants += CheckVariants(path, file);
			continue;
		}
		if (!transkit.empty()) {
			badPngs += CheckPng(transkit, path, directory.data());
			continue;
		}
		Outcome ours = RunChild(Task::kOurs, file);
		Outcome oursKmed = RunChild(Task::kOursKmed, file);
		Outcome peer = RunChild(Task::kGiflib, file);
		Outcome compare = RunChild(Task::kCompare, file);
		int result;
		const ChildReport& r = compare.report;
		bool oursOk = r.bitsStatus == B_OK && r.kmedStatus == B_OK;
		if (ours.crashed || oursKmed.crashed || peer.crashed || compare.crashed)
			result = 5;
		else if (r.giflibError != 0)
			result = oursOk ? 2 : 3;
		else if (!oursOk)
			result = 4;
		else
			result = r.detail[0] != '\0' ? 1 : 0;
		counts[result]++;
		for (int f = 0; f < kFeatureCount; f++)
			featureCounts[f] += (r.features >> f) & 1;
		if (result == 0 || result == 2 || result == 3) {
			oursTotal += ours.report.milliseconds;
			oursKmedTotal += oursKmed.report.milliseconds;
			oursPeak = std::max(oursPeak, ours.peakKiB - baseKiB);
			oursKmedPeak = std::max(oursKmedPeak, oursKmed.peakKiB - baseKiB);
			giflibPeak = std::max(giflibPeak, peer.peakKiB - baseKiB);
			giflibTotal += peer.report.milliseconds;
		}
		if (quiet && result == 0)
			continue;
		printf("%-11s %s frames=%d screen=%ux%u ours=%d/%d giflib=%d time=%.3f/%.3f/%.3f ms "
			   "peak=%ld/%ld/%ld KiB%s%s",
			names[result], path.c_str(), r.frames, r.width, r.height, r.bitsStatus, r.kmedStatus,
			r.giflibError, ours.report.milliseconds, oursKmed.report.milliseconds,
			peer.report.milliseconds, ours.peakKiB - baseKiB, oursKmed.peakKiB - baseKiB,
			peer.peakKiB - baseKiB, r.detail[0] != '\0' ? " " : "", r.detail);
		for (int f = 0; f < kFeatureCount; f++) {
			if ((r.features >> f) & 1)
				printf(" +%s", kFeatureNames[f]);
		}
		if (result == 5) {
			printf(" signal=%d/%d/%d/%d", ours.signal, oursKmed.signal, peer.signal,
				compare.signal);
		}
		printf("\n");
	}
	if (variants) {
		printf("files %zu, up to 6 variants each: %d variants decode otherwise than wanted\n",
			paths.size(), badVariants);
		return badVariants > 0 ? 1 : 0;
	}
	if (!transkit.empty()) {
		rmdir(directory.data());
		printf("files %zu through transkit to PNG, as bitmap and as frames: %d differences\n",
			paths.size(), badPngs);
		return badPngs > 0 ? 1 : 0;
	}
	if (cuts > 0) {
		printf("files %zu cut %d times each: %d cuts not refused as cut short\n", paths.size(),
			cuts + 1, badCuts);
		return badCuts > 0 ? 1 : 0;
	}
	printf("files %zu:", paths.size());
	for (int i = 0; i < 6; i++)
		printf(" %s %d", names[i], counts[i]);
	printf("\nfiles holding:");
	for (int f = 0; f < kFeatureCount; f++)
		printf(" %s %d", kFeatureNames[f], featureCounts[f]);
	printf("\ntime over the files both read: ours to bits %.1f ms, to kmed %.1f ms, giflib's "
		   "whole-file read %.1f ms\n",
		oursTotal, oursKmedTotal, giflibTotal);
	printf("largest peak memory above a bare child (the output counted, not kept): ours to "
		   "bits %ld KiB, to kmed %ld KiB, giflib's whole-file read %ld KiB\n",
		oursPeak, oursKmedPeak, giflibPeak);
	return counts[1] + counts[4] + counts[5] > 0 ? 1 : 0;
}
