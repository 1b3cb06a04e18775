// JPEG to bits through transkit and the built Juniper.so, against
// libjpeg-turbo's own djpeg and ImageMagick: the same pixels for every kind
// of file cjpeg and ImageMagick make, the EXIF orientation applied as
// ImageMagick's -auto-orient applies it, and a file cut short decoded as
// far as its data goes with a warning and status 1.
#include <gtest/gtest.h>

#include "JpegTestSupport.h"
#include "TestFiles.h"

namespace {

class JpegDecode : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("jpeg-decode");
		ASSERT_FALSE(fDir.empty());
		fPhoto = fDir + "/photo.ppm";
		WriteFileBytes(fPhoto, MakePpm(203, 141, MakePhotoRgb(203, 141)));
	}

	// The pixels of transkit's bitmap of jpeg, or ok false.
	BitmapImage Decode(const std::string& jpeg, const std::vector<std::string>& settings = {},
		CommandResult* result = nullptr)
	{
		std::string bits = fDir + "/out.bits";
		std::vector<std::string> arguments = {"translate", "--to", "bits"};
		for (const std::string& setting : settings)
			arguments.insert(arguments.end(), {"--set", setting});
		arguments.insert(arguments.end(), {jpeg, bits});
		CommandResult run = RunTranskit(arguments);
		if (result != nullptr)
			*result = run;
		BitmapImage image = ReadBitmap(ReadFileBytes(bits));
		unlink(bits.c_str());
		return image;
	}

	// What a peer command writes as PNM ("djpeg FILE", "convert ..."),
	// whatever its status: djpeg ends with 2 after a warning.
	PnmImage Peer(const std::string& command)
	{
		std::string pnm = fDir + "/peer.pnm";
		RunCommand(command + " > " + Quoted(pnm) + " 2>/dev/null");
		PnmImage image = ReadPnm(ReadFileBytes(pnm));
		unlink(pnm.c_str());
		return image;
	}

	std::string fDir;
	std::string fPhoto;
};

}  // namespace

TEST_F(JpegDecode, PixelsEqualDjpegForEveryKindOfFile)
{
	// cjpeg's options for baseline, progressive, grey, restart markers,
	// every subsampling, arithmetic coding; ImageMagick's CMYK (with
	// Adobe's marker, stored as YCCK) and plain CMYK.
	struct Case {
		const char* name;
		const char* make;
	};
	const Case cases[] = {
		{"baseline 4:2:0", "cjpeg -quality 90"},
		{"progressive", "cjpeg -quality 75 -progressive"},
		{"grey", "cjpeg -grayscale"},
		{"restart markers, 4:4:4", "cjpeg -restart 1 -sample 1x1"},
		{"4:2:2 restarts every 3 blocks", "cjpeg -restart 3B -sample 2x1"},
		{"4:4:0", "cjpeg -sample 1x2"},
		{"4:1:1 optimized", "cjpeg -sample 4x1 -optimize"},
		{"rgb", "cjpeg -rgb"},
		{"arithmetic", "cjpeg -arithmetic"},
		{"ycck", "convert - -colorspace CMYK jpeg:-"},
		{"cmyk progressive", "convert - -colorspace CMYK -interlace JPEG jpeg:-"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string jpeg = fDir + "/in.jpg";
		ASSERT_TRUE(
			RunCommand(c.make + std::string(" < ") + Quoted(fPhoto) + " > " + Quoted(jpeg)));
		BitmapImage ours = Decode(jpeg);
		ASSERT_TRUE(ours.ok);
		PnmImage djpeg = Peer("djpeg " + Quoted(jpeg));
		ASSERT_TRUE(djpeg.ok);
		EXPECT_EQ(ours.width, djpeg.width);
		EXPECT_EQ(ours.height, djpeg.height);
		EXPECT_TRUE(ours.rgb == djpeg.rgb);
		EXPECT_EQ(ours.alpha, std::vector<uint8>(ours.alpha.size(), 255));
	}
}

TEST_F(JpegDecode, OrientationIsAppliedAsImageMagickDoes)
{
	std::string plain = fDir + "/plain.jpg";
	ASSERT_TRUE(RunCommand("cjpeg " + Quoted(fPhoto) + " > " + Quoted(plain)));
	std::vector<uint8> bytes = ReadFileBytes(plain);
	PnmImage stored = Peer("djpeg " + Quoted(plain));
	for (uint16 orientation = 1; orientation <= 8; orientation++) {
		SCOPED_TRACE(orientation);
		std::string turned = fDir + "/turned.jpg";
		WriteFileBytes(turned, WithOrientation(bytes, orientation));
		BitmapImage ours = Decode(turned);
		PnmImage magick = Peer("convert " + Quoted(turned) + " -auto-orient ppm:-");
		ASSERT_TRUE(ours.ok);
		ASSERT_TRUE(magick.ok);
		EXPECT_EQ(ours.width, magick.width);
		EXPECT_EQ(ours.height, magick.height);
		EXPECT_TRUE(ours.rgb == magick.rgb);
		// Kept as stored on request.
		BitmapImage kept = Decode(turned, {"orientation=keep"});
		ASSERT_TRUE(kept.ok);
		EXPECT_EQ(kept.width, stored.width);
		EXPECT_TRUE(kept.rgb == stored.rgb);
	}
}

TEST_F(JpegDecode, OrientationWrittenAsALongIsTaken)
{
	// gdk-pixbuf's test file stores its orientation (6) as an SLONG, as
	// some cameras do; ImageMagick turns it, and so must the add-on.
	std::string file = "/usr/libexec/installed-tests/gdk-pixbuf/bug725582-testrotate.jpg";
	BitmapImage ours = Decode(file);
	PnmImage magick = Peer("convert " + Quoted(file) + " -auto-orient ppm:-");
	ASSERT_TRUE(ours.ok);
	ASSERT_TRUE(magick.ok);
	EXPECT_EQ(ours.width, 428u);
	EXPECT_EQ(ours.height, 640u);
	EXPECT_TRUE(ours.rgb == magick.rgb);
	CommandResult identify = RunTranskit({"identify", "--json", file});
	EXPECT_NE(identify.out.find("\"orientation\":6"), std::string::npos) << identify.out;
}

TEST_F(JpegDecode, CutShortFileDecodesAsFarAsItGoes)
{
	std::string whole = fDir + "/whole.jpg";
	ASSERT_TRUE(RunCommand("cjpeg " + Quoted(fPhoto) + " > " + Quoted(whole)));
	std::vector<uint8> bytes = ReadFileBytes(whole);
	std::string cut = fDir + "/cut.jpg";
	WriteFileBytes(cut, std::vector<uint8>(bytes.begin(), bytes.begin() + bytes.size() / 2));

	// As djpeg: every row, those past the data filled in; a warning naming
	// the file, and status 1 with the output kept.
	CommandResult result;
	BitmapImage ours = Decode(cut, {}, &result);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.err.find("cut.jpg: the JPEG data ends early: "), std::string::npos)
		<< result.err;
	ASSERT_TRUE(ours.ok);
	PnmImage djpeg = Peer("djpeg " + Quoted(cut));
	ASSERT_TRUE(djpeg.ok);
	EXPECT_TRUE(ours.rgb == djpeg.rgb);

	// accept: the same output, status 0; refuse: status 1 and no output.
	BitmapImage accepted = Decode(cut, {"damaged=accept"}, &result);
	EXPECT_EQ(result.exitCode, 0);
	EXPECT_NE(result.err.find("ends early"), std::string::npos) << result.err;
	EXPECT_TRUE(accepted.ok && accepted.rgb == djpeg.rgb);
	BitmapImage refused = Decode(cut, {"damaged=refuse"}, &result);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_FALSE(refused.ok);
	EXPECT_NE(result.err.find("cut.jpg"), std::string::npos) << result.err;

	// gdk-pixbuf's cut-short CMYK file, as djpeg reads it.
	std::string premature = "/usr/libexec/installed-tests/gdk-pixbuf/premature-end.jpg";
	BitmapImage cmyk = Decode(premature, {}, &result);
	EXPECT_EQ(result.exitCode, 1);
	ASSERT_TRUE(cmyk.ok);
	EXPECT_TRUE(cmyk.rgb == Peer("djpeg " + Quoted(premature)).rgb);

	// convert keeps the output too, tells, and ends with 1.
	std::string tree = MakeTempDir("jpeg-cut-convert");
	WriteFileBytes(tree + "/cut.jpg", ReadFileBytes(cut));
	CommandResult converted = RunTranskit({"convert", "--to", "bits", tree});
	EXPECT_EQ(converted.exitCode, 1);
	EXPECT_NE(converted.err.find("cut.jpg: the JPEG data ends early"), std::string::npos)
		<< converted.err;
	BitmapImage kept = ReadBitmap(ReadFileBytes(tree + "/cut.bits"));
	EXPECT_TRUE(kept.ok && kept.rgb == djpeg.rgb);

	// Damage libjpeg reads past is told in its words and ends with 1: two
	// stray bytes after the start-of-image marker.
	std::vector<uint8> stray = bytes;
	stray.insert(stray.begin() + 2, {0x12, 0x34});
	std::string damaged = fDir + "/stray.jpg";
	WriteFileBytes(damaged, stray);
	BitmapImage read = Decode(damaged, {}, &result);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.err.find("stray.jpg: damaged JPEG data read past: Corrupt JPEG data: 2 "
							  "extraneous bytes before marker 0xe0"),
		std::string::npos)
		<< result.err;
	EXPECT_TRUE(read.ok && read.rgb == Peer("djpeg " + Quoted(damaged)).rgb);

	// A whole file says nothing and ends with 0.
	Decode(whole, {}, &result);
	EXPECT_EQ(result.exitCode, 0);
	EXPECT_EQ(result.err, "");
}
