/*
 * Checks and describes a JPEG by its header, before pixels are decoded. The signature check reads
 * the stream itself, while the others work on a struct whose header libjpeg has read, or on a bare
 * width and height. AddJpegDetails fills a message with the help of ColorSpaceName,
 * SubsamplingText and StoredOrientation. ReadJPEG's decoding takes its limit check, memory bound
 * and orientation from here.
 */
#include "JpegHeader.h"

#include <cstdio>
#include <cstring>

#include "Checked.h"
#include "ExifOrientation.h"
#include "PixelLimit.h"
#include "TranslatorExtensions.h"

namespace {

const char* ColorSpaceName(J_COLOR_SPACE space)
{
	switch (space) {
		case JCS_GRAYSCALE: return "grey";
		case JCS_YCbCr: return "ycbcr";
		case JCS_RGB: return "rgb";
		case JCS_CMYK: return "cmyk";
		case JCS_YCCK: return "ycck";
		default: return "unknown";
	}
}

}  // namespace

status_t ReadJpegSignature(BPositionIO* source)
{
	// libjpeg asks for the start-of-image marker alone: what follows it may
	// be stray bytes it reads past with a warning, as djpeg does.
	uint8 signature[2];
	// The two bytes are consumed, so a caller that goes on to decode has to seek back first.
	ssize_t count = source->Read(signature, sizeof(signature));
	if (count < 0)
		return status_t(count);
	if (count != ssize_t(sizeof(signature)) || signature[0] != 0xFF || signature[1] != 0xD8)
		return B_NO_TRANSLATOR;
	return B_OK;
}

int32 StoredOrientation(j_decompress_ptr cinfo)
{
	for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker != nullptr;
		 marker = marker->next) {
		if (marker->marker != JPEG_APP0 + 1)
			continue;
		// The list holds APP1 blocks only if jpeg_save_markers asked for them before the header
		// was read. A block that yields 0, such as one that is not EXIF, is passed over and the
		// search goes on.
		int32 orientation = ExifOrientation(marker->data, marker->data_length);
		if (orientation != 0)
			return orientation;
	}
	return 1;
}

status_t CheckJpegPixelLimit(uint32 width, uint32 height, BMessage* settings)
{
	if (ExceedsPixelLimit(settings, width, height))
		return B_LIMIT_REACHED;
	uint32 dataSize;
	// 32768 x 32768 pixels need 2^32 bytes, one more than a uint32 can hold.
	if (!CheckedMul<uint32>(4, width, height, &dataSize))
		return B_NO_MEMORY;
	return B_OK;
}

long JpegMemoryBound(uint32 width, uint32 height)
{
	// Blocks are whole MCUs of up to 32 x 32 pixels: the padding is counted
	// as rows and columns of 32 more.
	uint64 pixels = (uint64(width) + 32) * (uint64(height) + 32);
	// For 1000 x 1000 this is 1032 * 1032 * 8 + 64 MiB = 75629056 bytes.
	return long(pixels * 8 + (uint64(64) << 20));
}

void SubsamplingText(j_decompress_ptr cinfo, char* text, size_t size)
{
	text[0] = '\0';
	if (cinfo->num_components < 2)
		return;
	const jpeg_component_info* c = cinfo->comp_info;
	// With both chroma components at 1x1, the first component's factors alone give the ratio: 2x2
	// is 4:2:0. A combination missing from the table, such as 4x2, falls through to the list of
	// factors.
	if (cinfo->num_components == 3 && c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1
		&& c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1) {
		struct {
			int h;
			int v;
			const char* name;
		} const known[] = {
			{1, 1, "4:4:4"},
			{2, 1, "4:2:2"},
			{2, 2, "4:2:0"},
			{1, 2, "4:4:0"},
			{4, 1, "4:1:1"},
		};
		for (const auto& entry : known) {
			if (c[0].h_samp_factor == entry.h && c[0].v_samp_factor == entry.v) {
				snprintf(text, size, "%s", entry.name);
				return;
			}
		}
	}
	size_t used = 0;
	// snprintf returns the length it wanted, so used can pass size when the text is cut; the loop
	// test then stops before size - used wraps.
	for (int i = 0; i < cinfo->num_components && used < size; i++) {
		int n = snprintf(text + used, size - used, "%s%dx%d", i > 0 ? "," : "", c[i].h_samp_factor,
			c[i].v_samp_factor);
		if (n < 0)
			break;
		used += size_t(n);
	}
}

void AddJpegDetails(j_decompress_ptr cinfo, BMessage* message, bool wholeHeader)
{
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, int32(cinfo->image_width));
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, int32(cinfo->image_height));
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, 1);
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_COMPONENTS, cinfo->num_components);
	if (wholeHeader)
		message->AddString(B_TRANSLATOR_EXT_DETAIL_COLOR_TYPE,
			ColorSpaceName(cinfo->jpeg_color_space));
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_BIT_DEPTH, cinfo->data_precision);
	char subsampling[64];
	SubsamplingText(cinfo, subsampling, sizeof(subsampling));
	if (subsampling[0] != '\0')
		message->AddString(B_TRANSLATOR_EXT_DETAIL_SUBSAMPLING, subsampling);
	message->AddBool(B_TRANSLATOR_EXT_DETAIL_PROGRESSIVE, cinfo->progressive_mode != 0);
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_ORIENTATION, StoredOrientation(cinfo));
	message->AddBool(B_TRANSLATOR_EXT_DETAIL_TRANSPARENT, false);
}
