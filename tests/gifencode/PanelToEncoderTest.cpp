// The settings panel and the encoder together, as hosts drive them: the built
// add-on loaded with dlopen, its panel in a window, the translations after a
// change, the saved settings read by a fresh transkit, and round trips of
// images through transkit.
#include <cstdlib>
#include <functional>
#include <png.h>

#include <gtest/gtest.h>

#include "CheckBox.h"
#include "GifEncodeSupport.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PanelTesting.h"
#include "RadioButton.h"
#include "Slider.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TextControl.h"
#include "WebSafePalette.h"

namespace {

constexpr uint32 kBits = 0x62697473;
constexpr uint32 kGif = 0x47494620;

class PanelToEncoderTest : public testing::Test {
protected:
	void SetUp() override
	{
		fConfig = MakeTempDir("panel-to-encoder");
		setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
	}

	std::string SettingsFile() const { return fConfig + "/transkit/KX_Wicket"; }

	std::string fConfig;
};

// Translate from bits to GIF as a host calls it.
std::vector<uint8> TranslateToGif(const LoadedAddOn& addOn, const std::vector<uint8>& bits,
	BMessage* extension = nullptr)
{
	TestStream source(bits);
	TestStream destination;
	translator_info info{};
	info.type = kBits;
	EXPECT_EQ(addOn.Translate(&source, &info, extension, kGif, &destination), B_OK);
	return destination.Data();
}

template<typename T>
T* Find(BView* root, const char* name)
{
	T* view = dynamic_cast<T*>(root->FindView(name));
	EXPECT_NE(view, nullptr) << name;
	return view;
}

// The user's actions, as transkit panel performs them.
void Select(BView* panel, const char* label)
{
	BMenuItem* item = Find<BMenuField>(panel, "palette")->Menu()->FindItem(label);
	ASSERT_NE(item, nullptr) << label;
	item->SetMarked(true);
	item->Invoke();
}

void Radio(BView* panel, const char* name)
{
	BRadioButton* radio = Find<BRadioButton>(panel, name);
	radio->SetValue(B_CONTROL_ON);
	radio->Invoke();
}

void Check(BView* panel, const char* name)
{
	BCheckBox* box = Find<BCheckBox>(panel, name);
	box->SetValue(B_CONTROL_ON);
	box->Invoke();
}

void Type(BView* panel, const char* name, const char* text)
{
	BTextControl* field = Find<BTextControl>(panel, name);
	field->SetText(text);
	field->Invoke();
}

void Slide(BView* panel, const char* name, int32 value)
{
	BSlider* slider = Find<BSlider>(panel, name);
	slider->SetValue(value);
	slider->Invoke();
}

std::string Hex(const std::vector<uint8>& bytes)
{
	std::string text;
	char digits[4];
	for (uint8 byte : bytes) {
		snprintf(digits, sizeof(digits), "%s%02X", text.empty() ? "" : " ", byte);
		text += digits;
	}
	return text;
}

enum Table { kWebSafeTable, kGreyTable };

// The global colour table of a web-safe or greyscale file, entry by entry;
// the web-safe entries beyond 215 copy entry 0 (black).
void ExpectTable(const SlurpedGif& gif, Table table)
{
	ASSERT_EQ(gif.colors.size(), 256u);
	for (int i = 0; i < 256; i++) {
		Rgba expected{uint8(i), uint8(i), uint8(i)};
		if (table == kWebSafeTable) {
			const rgb_color& color = kWebSafeColors[i < kWebSafeColorCount ? i : 0];
			expected = Rgba{color.red, color.green, color.blue};
		}
		const Rgba& entry = gif.colors[size_t(i)];
		ASSERT_EQ(Hex({entry.red, entry.green, entry.blue}),
			Hex({expected.red, expected.green, expected.blue}))
			<< "entry " << i;
	}
}

// Three pixels that tell the palettes and transparency modes apart: the
// chroma key (0, 12, 255) the steps below type in, a white of alpha 150 and
// a dark grey of alpha 0. Grey levels: 35, 255 and 10.
const std::vector<uint8> kThreePixels
	= MakeBits(3, 1, {{0, 12, 255}, {255, 255, 255, 150}, {10, 10, 10, 0}});
// Dithered with the web-safe palette: 0 43 / 43 0; undithered all 0.
const std::vector<uint8> kGrey25 = MakeBits(2, 2, Fill(2, 2, Rgba{25, 25, 25}));

struct PanelStep {
	const char* what;
	std::function<void(BView*)> act;  // on the window's thread; null: none
	const std::vector<uint8>* image;
	std::string grid;
	std::string control;  // "" when there is no control block
	Table table;
	bool interlaced;
};

TEST_F(PanelToEncoderTest, EachPanelChangeReachesTheNextTranslation)
{
	LoadedAddOn addOn("Wicket");
	ASSERT_TRUE(addOn.IsLoaded());
	BView* view = nullptr;
	BRect extent;
	ASSERT_EQ(addOn.MakeConfig(nullptr, &view, &extent), B_OK);
	ASSERT_NE(view, nullptr);
	// The window owns the view and is gone before the add-on is unloaded.
	PanelWindow window(view);

	// Each step keeps the changes of the steps before it.
	const PanelStep steps[] = {
		{"the defaults", nullptr, &kThreePixels, "5 215 216\n", "01 00 00 D8", kWebSafeTable,
			false},
		{"Greyscale", [](BView* v) { Select(v, "Greyscale"); }, &kThreePixels, "35 255 128\n",
			"01 00 00 80", kGreyTable, false},
		{"Chromakey, G: 12",
			[](BView* v) {
				Radio(v, "Chromakey");
				Type(v, "g", "12");
			},
			&kThreePixels, "128 255 10\n", "01 00 00 80", kGreyTable, false},
		{"Alpha Threshold at 200",
			[](BView* v) {
				Radio(v, "Alpha Threshold");
				Slide(v, "threshold", 200);
			},
			&kThreePixels, "35 128 128\n", "01 00 00 80", kGreyTable, false},
		{"Interlaced", [](BView* v) { Check(v, "interlaced"); }, &kThreePixels, "35 128 128\n",
			"01 00 00 80", kGreyTable, true},
		{"None", [](BView* v) { Radio(v, "None"); }, &kThreePixels, "35 255 10\n", "", kGreyTable,
			true},
		{"Web Safe, Dither Colors",
			[](BView* v) {
				Select(v, "Web Safe");
				Check(v, "dithered");
			},
			&kGrey25, "0 43\n43 0\n", "", kWebSafeTable, true},
	};
	for (const PanelStep& step : steps) {
		SCOPED_TRACE(step.what);
		if (step.act)
			window.Act([&] { step.act(window.View()); });
		SlurpedGif gif = SlurpGif(TranslateToGif(addOn, *step.image));
		ASSERT_EQ(gif.error, 0);
		EXPECT_EQ(IndexGrid(gif.rows), step.grid);
		EXPECT_EQ(gif.hasControl, !step.control.empty());
		EXPECT_EQ(Hex(gif.control), step.control);
		EXPECT_EQ(gif.interlaced, step.interlaced);
		ExpectTable(gif, step.table);
	}
}

struct MakeConfigCase {
	const char* what;
	Overrides overrides;
	const char* radioOn;
	std::vector<Rgba> pixels;  // one row
	std::string grid;
	std::string table;  // the first entries of the optimized table
};

TEST_F(PanelToEncoderTest, MakeConfigSettingsStayForLaterTranslations)
{
	const Rgba red{255, 0, 0}, blue{0, 0, 255}, cyan{0, 255, 255}, clear{1, 2, 3, 0};
	// The optimized table is the image's colours, the last seen first; with
	// transparency, entry 255 (a copy of entry 0) is the transparent index.
	const MakeConfigCase cases[] = {
		{"palette 2", {.palette = 2}, "Alpha Threshold", {red, blue, clear}, "2 1 255\n",
			"01 02 03 00 00 FF FF 00 00 01 02 03"},
		{"palette 2, transparency 1", {.palette = 2, .transparency = 1}, "Chromakey",
			{red, cyan, clear}, "2 255 0\n", "01 02 03 00 FF FF FF 00 00 01 02 03"},
	};
	for (const MakeConfigCase& entry : cases) {
		SCOPED_TRACE(entry.what);
		LoadedAddOn addOn("Wicket");
		ASSERT_TRUE(addOn.IsLoaded());
		BMessage extension = MakeExtension(entry.overrides);
		BView* view = nullptr;
		BRect extent;
		ASSERT_EQ(addOn.MakeConfig(&extension, &view, &extent), B_OK);
		ASSERT_NE(view, nullptr);
		EXPECT_STREQ(Find<BMenuField>(view, "palette")->FieldText(), "Optimized");
		EXPECT_EQ(Find<BRadioButton>(view, entry.radioOn)->Value(), B_CONTROL_ON);
		delete view;  // while the add-on that made it is loaded

		std::vector<uint8> bits = MakeBits(uint32(entry.pixels.size()), 1, entry.pixels);
		SlurpedGif gif = SlurpGif(TranslateToGif(addOn, bits));
		ASSERT_EQ(gif.error, 0);
		EXPECT_EQ(IndexGrid(gif.rows), entry.grid);
		EXPECT_EQ(Hex(gif.control), "01 00 00 FF");
		ASSERT_EQ(gif.colors.size(), 256u);
		std::vector<uint8> table;
		for (int i : {0, 1, 2, 255}) {
			const Rgba& color = gif.colors[size_t(i)];
			table.insert(table.end(), {color.red, color.green, color.blue});
		}
		EXPECT_EQ(Hex(table), entry.table);

		// A call's own ioExtension still wins, for that call only.
		BMessage webSafe = MakeExtension({.palette = 0});
		SlurpedGif overridden = SlurpGif(TranslateToGif(addOn, bits, &webSafe));
		ExpectTable(overridden, kWebSafeTable);
		EXPECT_EQ(IndexGrid(SlurpGif(TranslateToGif(addOn, bits)).rows), entry.grid);
		// Building the panel saved nothing.
		EXPECT_TRUE(ReadFileBytes(SettingsFile()).empty());
	}
}

TEST_F(PanelToEncoderTest, SavedPanelSettingsReachAFreshTranskit)
{
	{
		LoadedAddOn addOn("Wicket");
		ASSERT_TRUE(addOn.IsLoaded());
		BView* view = nullptr;
		BRect extent;
		ASSERT_EQ(addOn.MakeConfig(nullptr, &view, &extent), B_OK);
		PanelWindow window(view);
		window.Act([&] {
			Select(window.View(), "Greyscale");
			Radio(window.View(), "None");
			Check(window.View(), "interlaced");
		});
	}
	ASSERT_EQ(ReadFileBytes(SettingsFile()).size(), 20u);

	std::string work = MakeTempDir("panel-to-transkit");
	WriteFileBytes(work + "/in.bits", kThreePixels);
	CommandResult saved
		= RunTranskit({"translate", "--to", "gif", work + "/in.bits", work + "/saved.gif"}, "",
			{"XDG_CONFIG_HOME=" + fConfig});
	ASSERT_EQ(saved.exitCode, 0) << saved.err;
	SlurpedGif gif = SlurpGif(ReadFileBytes(work + "/saved.gif"));
	ASSERT_EQ(gif.error, 0);
	EXPECT_EQ(IndexGrid(gif.rows), "35 255 10\n");
	EXPECT_FALSE(gif.hasControl);
	EXPECT_TRUE(gif.interlaced);
	ExpectTable(gif, kGreyTable);

	// Without that file, the defaults.
	CommandResult fresh
		= RunTranskit({"translate", "--to", "gif", work + "/in.bits", work + "/fresh.gif"}, "",
			{"XDG_CONFIG_HOME=" + MakeTempDir("no-settings")});
	ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
	gif = SlurpGif(ReadFileBytes(work + "/fresh.gif"));
	EXPECT_EQ(IndexGrid(gif.rows), "5 215 216\n");
	EXPECT_EQ(Hex(gif.control), "01 00 00 D8");
	EXPECT_FALSE(gif.interlaced);
}

// Blue, green, red, alpha pixels (the bitmap stream's order) of an image.
struct Pixels {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint8> bgra;
};

Pixels ReadPng(const std::string& path)
{
	Pixels result;
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str())) {
		ADD_FAILURE() << "libpng cannot read " << path << ": " << image.message;
		return result;
	}
	image.format = PNG_FORMAT_BGRA;
	result.width = image.width;
	result.height = image.height;
	result.bgra.resize(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, result.bgra.data(), 0, nullptr))
		ADD_FAILURE() << "libpng cannot decode " << path << ": " << image.message;
	png_image_free(&image);
	return result;
}

// A bitmap stream the add-ons wrote: its header must be theirs.
Pixels ReadBits(const std::string& path)
{
	std::vector<uint8> bytes = ReadFileBytes(path);
	Pixels result;
	if (bytes.size() < 32) {
		ADD_FAILURE() << path << " holds no bitmap header";
		return result;
	}
	auto word = [&](size_t at) {
		return uint32(bytes[at]) << 24 | uint32(bytes[at + 1]) << 16 | uint32(bytes[at + 2]) << 8
			| bytes[at + 3];
	};
	result.width = word(20) / 4;
	result.height = result.width != 0 ? word(28) / word(20) : 0;
	EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 32}),
		Hex(MakeBitsHeader(0, 0, float(result.width) - 1, float(result.height) - 1,
			4 * result.width, 0x2008, 4 * result.width * result.height)));
	result.bgra.assign(bytes.begin() + 32, bytes.end());
	return result;
}

// What the default settings make of a pixel on its way through a GIF and
// back: alpha below 128 becomes index 216, which decodes as entry 216 (black)
// with alpha 0; any other pixel its web-safe colour, opaque.
std::vector<uint8> ThroughWebSafeGif(const std::vector<uint8>& bgra)
{
	std::vector<uint8> out;
	for (size_t i = 0; i + 4 <= bgra.size(); i += 4) {
		if (bgra[i + 3] < 128) {
			out.insert(out.end(), {0, 0, 0, 0});
			continue;
		}
		uint32 address
			= ((bgra[i + 2] & 0xF8u) << 7) | ((bgra[i + 1] & 0xF8u) << 2) | (bgra[i] >> 3);
		const rgb_color& color = kWebSafeColors[kWebSafeIndexMap[address]];
		out.insert(out.end(), {color.blue, color.green, color.red, 255});
	}
	return out;
}

// Pixels as "b,g,r,a" per pixel, one row per line, for diffs.
std::string PixelGrid(const Pixels& image)
{
	std::string text;
	for (size_t i = 0; i + 4 <= image.bgra.size(); i += 4) {
		const uint8* p = &image.bgra[i];
		text += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ","
			+ std::to_string(p[3]);
		text += (i / 4 + 1) % image.width == 0 ? "\n" : " ";
	}
	return text;
}

TEST_F(PanelToEncoderTest, PngThroughGifBackToPng)
{
	std::string work = MakeTempDir("png-gif-png");
	std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + fConfig};
	std::string source = SourcePath("samples/sunset.png");
	Pixels original = ReadPng(source);
	ASSERT_EQ(original.width, 48u);
	ASSERT_EQ(original.height, 32u);
	Pixels expected{original.width, original.height, ThroughWebSafeGif(original.bgra)};

	// Interlacing changes the file, not the picture.
	for (const char* interlace : {"interlace=false", "interlace=true"}) {
		SCOPED_TRACE(interlace);
		CommandResult toGif = RunTranskit(
			{"translate", "--set", interlace, "--to", "gif", source, work + "/sunset.gif"}, "",
			environment);
		ASSERT_EQ(toGif.exitCode, 0) << toGif.err;
		CommandResult toPng
			= RunTranskit({"translate", "--to", "png", work + "/sunset.gif", work + "/back.png"},
				"", environment);
		ASSERT_EQ(toPng.exitCode, 0) << toPng.err;
		Pixels back = ReadPng(work + "/back.png");
		ASSERT_EQ(back.width, original.width);
		ASSERT_EQ(back.height, original.height);
		EXPECT_EQ(PixelGrid(back), PixelGrid(expected));
	}
}

TEST_F(PanelToEncoderTest, XpmThroughBitsAndGifBackToBits)
{
	std::string work = MakeTempDir("xpm-bits-gif-bits");
	std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + fConfig};
	CommandResult toBits
		= RunTranskit({"translate", "--to", "bits", SourcePath("samples/xpm-transparency.xpm"),
						  work + "/ring.bits"},
			"", environment);
	ASSERT_EQ(toBits.exitCode, 0) << toBits.err;
	Pixels ring = ReadBits(work + "/ring.bits");
	ASSERT_EQ(ring.width, 9u);
	ASSERT_EQ(ring.height, 9u);

	struct Case {
		const char* what;
		std::vector<std::string> settings;
		std::vector<uint8> expected;
	};
	// The ring has three colours: with the optimized palette they come back
	// exactly, the transparent ground (the bottom-right pixel, entry 0, whose
	// copy is entry 255) too.
	const Case cases[] = {
		{"web safe", {}, ThroughWebSafeGif(ring.bgra)},
		{"optimized", {"--set", "palette=optimized"}, ring.bgra},
		{"optimized, interlaced", {"--set", "palette=optimized", "--set", "interlace=true"},
			ring.bgra},
	};
	for (const Case& entry : cases) {
		SCOPED_TRACE(entry.what);
		std::vector<std::string> toGif
			= {"translate", "--to", "gif", work + "/ring.bits", work + "/ring.gif"};
		toGif.insert(toGif.begin() + 1, entry.settings.begin(), entry.settings.end());
		CommandResult gifRun = RunTranskit(toGif, "", environment);
		ASSERT_EQ(gifRun.exitCode, 0) << gifRun.err;
		CommandResult backRun
			= RunTranskit({"translate", "--to", "bits", work + "/ring.gif", work + "/back.bits"},
				"", environment);
		ASSERT_EQ(backRun.exitCode, 0) << backRun.err;
		Pixels back = ReadBits(work + "/back.bits");
		ASSERT_EQ(back.width, 9u);
		EXPECT_EQ(PixelGrid(back), PixelGrid(Pixels{9, 9, entry.expected}));
	}
}

}  // namespace
