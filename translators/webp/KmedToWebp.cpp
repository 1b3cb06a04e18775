/*
 * Draws the frames in turn on one BGRA canvas and gives the whole canvas to libwebp's animation
 * encoder after each. Header, settings and limits are checked before the canvas is allocated. The
 * encoder is made at the first frame, because its key frame spacing depends on how that frame is
 * coded. A null picture closes the animation, and the file is assembled in memory before the
 * single write, so earlier failures leave the output untouched.
 */
#include "KmedToWebp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <webp/mux.h>

#include "AnimationDetails.h"
#include "FrameLimit.h"
#include "KmedFrameReader.h"
#include "PixelLimit.h"
#include "WebpCoding.h"
#include "WebpImageInfo.h"
#include "WebpPicture.h"
#include "WebpSettings.h"

namespace {

// The latest running time whose milliseconds fit libwebp's int timestamps.
constexpr uint32 kLatestTime = 0x7FFFFFFF / 10;

// Lets the unique_ptr free the encoder on the early returns of the frame loop.
struct AnimEncoderDeleter {
	void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};
using AnimEncoder = std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter>;

// The assembled file, freed with its owner.
class AssembledFile {
public:
	// Starts with no bytes, so the destructor can run even when nothing was assembled.
	AssembledFile() { WebPDataInit(&fData); }
	~AssembledFile() { WebPDataClear(&fData); }
	AssembledFile(const AssembledFile&) = delete;
	AssembledFile& operator=(const AssembledFile&) = delete;

	WebPData* Get() { return &fData; }

private:
	WebPData fData;
};

// Puts a frame on the canvas: a whole picture (composed), or painted over
// what the canvas shows, its fully transparent pixels leaving it.
void PutFrame(const KmedFrameInfo& frame, const std::vector<uint8>& pixels, bool composed,
	uint32 width, uint32 height, std::vector<uint8>* canvas)
{
	if (composed)
		std::fill(canvas->begin(), canvas->end(), uint8(0));
	// Clips the frame to the canvas. A frame 10 wide at left -3 on a canvas 8 wide gives left 0
	// and right 7, and each source row is read from its fourth pixel.
	int64 left = std::max<int64>(frame.left, 0);
	int64 top = std::max<int64>(frame.top, 0);
	int64 right = std::min<int64>(frame.left + frame.width, width);
	int64 bottom = std::min<int64>(frame.top + frame.height, height);
	for (int64 y = top; y < bottom; y++) {
		const uint8* source = pixels.data() + (size_t(y - frame.top) * frame.width) * 4
			+ size_t(left - frame.left) * 4;
		uint8* target = canvas->data() + (size_t(y) * width + size_t(left)) * 4;
		if (composed) {
			memcpy(target, source, size_t(right - left) * 4);
			continue;
		}
		// A pixel replaces the one below whole, alpha included, without blending: alpha 1 over an
		// opaque pixel leaves alpha 1.
		for (int64 x = left; x < right; x++, source += 4, target += 4) {
			if (source[3] != 0)
				memcpy(target, source, 4);
		}
	}
}

}  // namespace

status_t KmedToWebp(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings)
{
	KmedFrameReader reader(inSource);
	if (status_t status = reader.ReadHeader(); status != B_OK)
		return status;
	const uint32 width = reader.ScreenWidth();
	const uint32 height = reader.ScreenHeight();
	const WebpSettings call = LookupWebpSettings(settings);
	if (reader.FrameCount() == 0 || CheckWebpSettings(call) != B_OK)
		return B_BAD_VALUE;
	if (ExceedsPixelLimit(settings, width, height)
		|| ExceedsFrameLimit(settings, reader.FrameCount()))
		return B_LIMIT_REACHED;
	// This also keeps the int casts of width and height below in range.
	if (width > kMaxWebpSide || height > kMaxWebpSide)
		return B_NO_MEMORY;
	const bool composed = WantsComposedFrames(settings);

	std::vector<uint8> canvas;
	std::vector<uint8> pixels;
	try {
		// All zero bytes are transparent pixels, the ground for the first frame.
		canvas.assign(size_t(width) * height * 4, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	AnimEncoder encoder;
	uint32 previousTime = 0;
	for (uint32 index = 0; index < reader.FrameCount(); index++) {
		KmedFrameInfo frame;
		if (status_t status = reader.ReadFrame(&frame, &pixels); status != B_OK)
			return status;
		PutFrame(frame, pixels, composed, width, height, &canvas);
		// Colours are counted on the canvas, as that is what gets coded: a frame of few colours
		// painted over a rich picture may still go lossy.
		bool lossless = CodesLossless(call,
			[&] { return HasFewColors(canvas.data(), width, height, size_t(width) * 4); });
		if (encoder == nullptr) {
			WebPAnimEncoderOptions options;
			if (!WebPAnimEncoderOptionsInit(&options))
				return B_ERROR;
			options.anim_params.loop_count = int(WebpLoopFromKit(call.loop));
			options.kmin = lossless ? 9 : 3;
			options.kmax = lossless ? 17 : 5;
			encoder.reset(WebPAnimEncoderNew(int(width), int(height), &options));
			if (encoder == nullptr)
				return B_NO_MEMORY;
		}
		WebPConfig config;
		if (!MakeWebpConfig(call, lossless, &config))
			return B_BAD_VALUE;
		WrappedPicture picture(canvas.data(), width, height);
		// libwebp takes the time a frame starts, which is the running time of the frame before.
		// Running times 5 and 12 give starts at 0 and 50 ms, and the closing call gives 120 ms.
		if (!WebPAnimEncoderAdd(encoder.get(), picture.Get(), int(previousTime) * 10, &config))
			return picture.Get()->error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? B_NO_MEMORY : B_ERROR;
		// Time never steps back: after 12, a frame with time 8 leaves it at 12. The upper bound
		// keeps the product with 10 within int.
		previousTime = std::min(std::max(previousTime, frame.time), kLatestTime);
	}
	// Without this end time the last frame's duration would not be known.
	if (!WebPAnimEncoderAdd(encoder.get(), nullptr, int(previousTime) * 10, nullptr))
		return B_ERROR;
	AssembledFile file;
	if (!WebPAnimEncoderAssemble(encoder.get(), file.Get()))
		return B_NO_MEMORY;
	return WriteCodedFile(outDestination, file.Get()->bytes, file.Get()->size);
}
