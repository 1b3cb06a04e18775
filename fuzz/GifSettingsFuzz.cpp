// The GIF add-on's settings loader: the input is the settings file
// "KX_Wicket". The record loaded is the defaults with the file's first 20
// bytes laid over them, and an encode with it either fails with a status or
// writes a GIF that giflib reads back whole.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "GifChecks.h"
#include "GifSettings.h"

namespace {

std::string gSettingsDirectory;
std::string gSettingsFile;

void RemoveSettingsDirectory()
{
	unlink(gSettingsFile.c_str());
	rmdir(gSettingsDirectory.c_str());
	rmdir(getenv("XDG_CONFIG_HOME"));
}

// A 3 x 2 bitmap stream with an opaque, a half and a clear pixel per row.
std::vector<uint8> SmallBitmap()
{
	std::vector<uint8> bytes(kBitmapHeaderSize);
	EncodeBitmapHeader(MakeBitmapHeader(3, 2), bytes.data());
	const uint8 pixels[] = {0x10, 0x20, 0x30, 0xFF, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0xFF, 0xFF, 0x00,
		0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x00};
	bytes.insert(bytes.end(), pixels, pixels + sizeof(pixels));
	return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// A settings directory of this process's own.
	const char* tmp = getenv("TMPDIR");
	std::string base = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp")
		+ "/transkit-gifsettings-fuzz-XXXXXX";
	std::vector<char> path(base.begin(), base.end());
	path.push_back('\0');
	char* dir = mkdtemp(path.data());
	if (dir == nullptr)
		abort();
	setenv("XDG_CONFIG_HOME", dir, 1);
	gSettingsDirectory = std::string(dir) + "/transkit";
	mkdir(gSettingsDirectory.c_str(), 0700);
	gSettingsFile = gSettingsDirectory + "/" + kGifSettingsFileName;
	atexit(RemoveSettingsDirectory);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	int fd = open(gSettingsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (fd < 0)
		return 0;
	bool written = size == 0 || write(fd, data, size) == ssize_t(size);
	close(fd);
	if (!written)
		return 0;

	ResetSettingsForTesting();
	GifSettings loaded;
	LoadSettings(&loaded);
	GifSettings expected;
	if (size > 0)
		memcpy(&expected, data, std::min(size, sizeof(expected)));
	FuzzCheck(memcmp(&loaded, &expected, sizeof(loaded)) == 0,
		"the loaded settings are not the file's bytes over the defaults");

	// Encode with the record as loaded (no message), and with it overridden
	// by an empty message, which must change nothing.
	std::vector<uint8> bitmap = SmallBitmap();
	BMessage empty;
	for (BMessage* settings : {static_cast<BMessage*>(nullptr), &empty}) {
		CaptureIO gif;
		if (TranslateOnce(bitmap.data(), bitmap.size(), B_TRANSLATOR_BITMAP, B_GIF_FORMAT, settings,
				&gif)
			== B_OK)
			CheckGifReadsBack(bitmap.data(), bitmap.size(), gif);
	}
	return 0;
}
