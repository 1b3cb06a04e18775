#include "GifDetails.h"

#include <cstring>

#include "GifImageReader.h"
#include "TranslatorExtensions.h"

namespace {

struct Walk {
	bool complete = false;
	int32 frames = 0;
	int32 localColors = -1;  // the first image's local table, -1 none
	bool transparent = false;
	bool interlaced = false;
	int32 loop = -1;  // -1: no NETSCAPE2.0 block
	int64 duration = 0;  // milliseconds
};

// Reads an extension record: the graphic control block's delay and flag
// for the next image, the NETSCAPE2.0 loop count. False on a read failure.
bool ReadExtension(GifFileType* gif, Walk* walk, uint16* delay, bool* transparent)
{
	int label = 0;
	GifByteType* block = nullptr;
	if (DGifGetExtension(gif, &label, &block) == GIF_ERROR)
		return false;
	if (label == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
		// As the decoder takes it (GifImageControl).
		*delay = uint16(block[2] | (block[3] << 8));
		if ((block[1] & 0x01) != 0)
			*transparent = true;
	}
	bool netscape = label == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11
		&& memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
	while (block != nullptr) {
		if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
			return false;
		// The first sub-block after the name: 01, the count little-endian.
		if (netscape && block != nullptr && block[0] >= 3 && block[1] == 1)
			walk->loop = block[2] | (block[3] << 8);
		netscape = false;
	}
	return true;
}

void WalkImages(GifFileType* gif, Walk* walk)
{
	uint16 delay = kDefaultFrameDelay;
	bool transparent = false;
	for (;;) {
		GifRecordType type;
		if (DGifGetRecordType(gif, &type) == GIF_ERROR)
			return;
		if (type == TERMINATE_RECORD_TYPE) {
			walk->complete = true;
			return;
		}
		if (type == EXTENSION_RECORD_TYPE) {
			if (!ReadExtension(gif, walk, &delay, &transparent))
				return;
			continue;
		}
		if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR)
			return;
		// giflib keeps a copy of each descriptor; nothing here needs them.
		GifFreeSavedImages(gif);
		gif->SavedImages = nullptr;
		gif->ImageCount = 0;
		if (walk->frames == 0 && gif->Image.ColorMap != nullptr)
			walk->localColors = gif->Image.ColorMap->ColorCount;
		walk->frames++;
		walk->interlaced = walk->interlaced || gif->Image.Interlace;
		walk->transparent = walk->transparent || transparent;
		walk->duration += int64(delay) * 10;
		delay = kDefaultFrameDelay;
		transparent = false;
		// The image data, passed over block by block without decoding.
		int codeSize = 0;
		GifByteType* code = nullptr;
		if (DGifGetCode(gif, &codeSize, &code) == GIF_ERROR)
			return;
		while (code != nullptr) {
			if (DGifGetCodeNext(gif, &code) == GIF_ERROR)
				return;
		}
	}
}

}  // namespace

status_t AddGifDetails(GifFileType* gif, BMessage* message)
{
	status_t status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, gif->SWidth);
	if (status == B_OK)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, gif->SHeight);
	const bool global = gif->SColorMap != nullptr;
	if (status == B_OK && global)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_COLORS, gif->SColorMap->ColorCount);

	Walk walk;
	WalkImages(gif, &walk);
	if (status != B_OK || !walk.complete)
		return status;
	if (!global && walk.localColors >= 0)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_COLORS, walk.localColors);
	if (status == B_OK)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, walk.frames);
	if (status == B_OK)
		status = message->AddBool(B_TRANSLATOR_EXT_DETAIL_TRANSPARENT, walk.transparent);
	if (status == B_OK)
		status = message->AddBool(B_TRANSLATOR_EXT_DETAIL_INTERLACED, walk.interlaced);
	if (status == B_OK && walk.frames > 1 && walk.loop >= 0)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_LOOP, walk.loop);
	if (status == B_OK && walk.frames > 1)
		status = message->AddInt64(B_TRANSLATOR_EXT_DETAIL_DURATION, walk.duration);
	return status;
}
