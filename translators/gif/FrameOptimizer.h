// The animated GIF writer's optimizer (optimize 1 ... 3, OptimizeLevel.h):
// the frames of a 'kmed' stream read twice, once to gather the colours of
// every picture and once to plan and code each image against one global
// table of them.
//
// Each image covers the rectangle in which its picture differs from what the
// screen shows before it (after the previous image's disposal). Its pixels
// are drawn, or, where they do not change, left transparent, all of them or
// (from level 2) one by one as LeftPixelChooser picks; the smallest coding
// wins. A frame gets a local table only when one of a smaller code size,
// counted with its bytes, makes it smaller. From level 2 the disposal of a
// frame is the one of leave, restore to background and restore to previous
// that makes it and the next frame cheapest together; below, it is as the
// writer always chose (restore to background only where the next picture is
// transparent and this one is not). From level 3 each image is coded with
// both clear policies of GifLzwEncoder and the shorter kept.
//
// The work per frame is a constant number of codings of its rectangle and of
// the next frame's: bounded by the input's pixels. Six pictures of the
// screen are held, and up to 128 MiB of the pictures the first reading made
// (two bytes a pixel), which then spare the second.
//
// The colours most frames show come first in the table, and each image is
// coded with the smallest code size its indices need. The transparent index
// is, frame by frame, the lowest entry the frame does not draw (the table's
// padding when nothing else); only when a frame shows every entry of a full
// power of two does the table get one of its own. An image that needs no
// transparency or disposal, and whose delay is the 100 a reader gives an
// image without one, has no graphic control block (a delay of 0 has one);
// one restored to background names a transparent index all the same.
//
// An animation whose colours do not fit one table (more than 256, or 256
// with a transparent pixel and a frame that shows them all) is not for it:
// Gather says so and the writer codes it as it always has.
#ifndef FRAME_OPTIMIZER_H
#define FRAME_OPTIMIZER_H

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <gif_lib.h>

#include "AnimationImageCoder.h"
#include "AnimationPicture.h"
#include "ColorMapper.h"
#include "DataIO.h"
#include "GifSettings.h"
#include "KmedFrameReader.h"
#include "LeftPixelChooser.h"
#include "LossyPixels.h"

class FrameOptimizer {
public:
	FrameOptimizer(BPositionIO* source, const GifSettings& settings, const ColorMapper* mapper,
		bool composed, int32 level);

	// Reads every frame once. B_OK (then Fits says whether one table holds
	// the colours), the reading's status, or B_NO_MEMORY.
	status_t Gather();
	bool Fits() const { return fFits; }

	// The "lossy" level the images are coded with (GifWriter::SetLossy),
	// set before WriteAll. Above 0, a pixel within the level's error of what
	// the screen shows may stay out of the changed rectangle or be left
	// transparent (LossyPixels.h), and once an image is written the frame is
	// held to be what a viewer then shows: the lossy coder's pixels, and the
	// pixels below where it left them. The next frame is held against that,
	// so every composed frame stays within the level's error of its own
	// picture and errors do not add up over frames.
	void SetLossy(int32 lossy) { fLossy = lossy; }

	// The most colours of the table, set before Gather: below 256 (the size
	// search's trials, GifSizeTarget.h) the colours gathered, weighted by
	// their pixels, are fitted to that many by libimagequant (without
	// dithering), and each takes its entry.
	void SetMaxColors(int32 colors) { fMaxColors = colors; }
	uint32 ScreenWidth() const { return fScreen.width; }
	uint32 ScreenHeight() const { return fScreen.height; }

	// The global table: the colours, padded to the smallest power of two
	// (at least 2), doubled for a transparent entry where one is needed.
	ColorMapObject GlobalTable();

	// Reads the frames again and hands each image, coded, to write, which
	// returns B_OK or the status to stop with. B_OK or the first failure.
	status_t WriteAll(const std::function<status_t(CodedImage&)>& write);

private:
	struct Coding {
		CodedImage image;
		size_t bytes = 0;
	};

	status_t _Read(KmedFrameReader& reader, const Picture& before, Picture* picture, uint32* time);
	// The picture's values as colours (0xRRGGBB with kOpaque), whatever the
	// palette.
	uint32 _ColourOf(uint32 value) const;
	// Turns a picture's colours into kOpaque | global index.
	void _ToIndices(Picture* picture) const;
	// With estimate, only the bytes, from one coding (the next frame's
	// under each disposal).
	Coding _Code(const Picture& picture, const Picture& base, const Area& area, bool mayLeave,
		bool estimate = false);
	size_t _Bits(const std::vector<uint8>& indices, int codeSize) const;
	// The smallest of drawing every pixel, leaving every unchanged one and
	// (level 2) choosing each, for indices of codeSize bits.
	std::vector<uint8> _Smallest(const std::vector<uint8>& own, const std::vector<uint8>& mayLeave,
		bool anyLeave, int codeSize, uint8 transparent, size_t* bits);
	void _ChooseClearPolicy(CodedImage* image);
	// With lossy: the picture becomes what the screen shows once the image
	// (its indices as the lossy coder left them) is drawn over base.
	void _ShowWritten(const CodedImage& image, const Picture& base, Picture* picture) const;
	void _NameUnusedTransparent(CodedImage* image) const;

	BPositionIO* fSource;
	const ColorMapper* fMapper;
	int32 fLevel;
	int32 fLossy = 0;
	int32 fMaxColors = 256;
	// Which pixels may stay as shown: equal ones, or with lossy those within
	// its error, of the global table's colours once Gather made it.
	LossyPixels fNear{static_cast<const GifColorType*>(nullptr), 0};
	PictureMaker fMaker;
	Screen fScreen;
	uint32 fFrameCount = 0;
	bool fFits = false;
	std::vector<GifColorType> fColors;  // the global table's, padded
	std::unordered_map<uint32, uint8> fIndexOf;  // colour to global index
	// Picture values to indices looked up last, in front of fIndexOf.
	struct CacheSlot {
		uint32 value = 0;  // no picture value of a colour is 0
		int index = -1;
	};
	static constexpr uint32 kCacheBits = 12;
	static constexpr size_t kCacheSlots = size_t(1) << kCacheBits;
	mutable std::vector<CacheSlot> fCache;
	int _Cached(uint32 value) const;
	void _Cache(uint32 value, int index) const;
	int fTransparent = -1;  // the table's own transparent entry, -1 for none
	bool fMayLeave = true;  // frames may leave unchanged pixels transparent
	int fCodeSize = 2;
	std::vector<uint8> fPixels;
	// The pictures Gather made, when they all fit its budget: 0 for
	// transparent, else 1 + the index the colour was found with, which
	// fFinalIndex turns into the table's.
	struct HeldPicture {
		uint32 time = 0;
		std::vector<uint16> values;
	};
	bool fHoldAll = true;
	std::vector<HeldPicture> fHeld;
	uint8 fFinalIndex[256] = {};
	std::unique_ptr<LzwSizer> fSizer;
	std::unique_ptr<LeftPixelChooser> fChooser;
	std::unique_ptr<GifLzwEncoder> fEncoder;
};

#endif
