// Differential check of the XPM add-on against libXpm on real files.
//
// For each file: Identify and Translate (XPM to bits) through the add-on's
// exported entry points, and libXpm's XpmReadFileToXpmImage. libXpm gives the
// colour table split by keys and the pixels as indices; the colours are
// resolved here the way our reader defines them (the c key of the line, else
// g, g4, m, s; hex of 3, 6, 9 or 12 digits, a "none"/"transparent" prefix,
// names of the X11 database from the system's rgb.txt in any case, unknown
// names opaque black, duplicate codes: the earlier entry wins), so that a
// pixel difference is a
// fault of one side and not a difference of rules. Where the rules make the
// result differ from what an X client would show, the file is counted under
// the rule that explains it. Every file is also read by an independent
// model of the reader's rules (EmulateRules), which must agree byte for byte
// where libXpm cannot judge (quotes in comments, refused lines).
//
// A file that starts with "bits" is a bitmap stream (of any real picture):
// it is written by our writer with thresholds 1 and 128 and read back by
// libXpm and by our reader.
//
// Round trip: our bits -> our XPM writer -> libXpm -> the same pixels, with
// pixels below the alpha threshold (1) read back as transparent white.
//
// Timing: best of several runs per file, all from memory: our Translate to
// bits against libXpm's XpmCreateXpmImageFromBuffer plus the expansion of
// its indices to 32-bit pixels; our Translate to XPM against libXpm's
// XpmWriteFileFromXpmImage to /dev/null.
//
// Also: reads of at most 9, 13 and 787 bytes and CR LF line ends give the
// same output; with -t, every prefix of the file reads as a prefix of it;
// with -m N, N altered copies of each file read as the model of the rules
// says (a copy that does not is kept in the temporary directory).
//
// With -d DIR, our output of the N-th file is left in DIR/N.bits and its
// status in DIR/N.status, for comparing with the host's.
//
// usage: xpm-compare [-v] [-t] [-m N] [-d DIR] [-r RUNS] FILE...
// ("-" reads the names from standard input)
// Exit status 0 when nothing unexplained was found, 1 otherwise.
#include <X11/xpm.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "BitmapHeader.h"
#include "DataIO.h"
#include "Message.h"
#include "NamedColors.h"
#include "TranslatorAddOn.h"
#include "XpmFormats.h"

namespace {

using Clock = std::chrono::steady_clock;

bool gVerbose = false;
int gRuns = 3;
bool gTruncate = false;
int gMutations = 0;  // -m N: N altered copies of each file against the model
int gSavedCopies = 0;  // altered copies kept for a look, numbered
std::string gDumpDir;  // -d: our output of file number N as N.bits, its status in N.status
int gFileNumber = 0;

std::string Hex(uint32 value)
{
	char text[16];
	snprintf(text, sizeof(text), "%08X", unsigned(value));
	return text;
}

// --- the X11 database, read from the system's copy --------------------------

struct Database {
	std::map<std::string, uint32> exact;  // name -> 0xRRGGBB
	std::map<std::string, uint32> lower;  // lower case
	std::map<std::string, uint32> folded;  // lower case, blanks removed
};

std::string Lower(const std::string& name)
{
	std::string result;
	for (char c : name)
		result += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
	return result;
}

std::string Fold(const std::string& name)
{
	std::string result;
	for (char c : name) {
		if (c != ' ')
			result += char(tolower(uint8(c)));
	}
	return result;
}

bool LoadDatabase(Database* database)
{
	std::ifstream file("/etc/X11/rgb.txt");
	if (!file)
		return false;
	std::string line;
	while (std::getline(file, line)) {
		int red, green, blue, used = 0;
		if (line.empty() || line[0] == '!'
			|| sscanf(line.c_str(), "%d %d %d %n", &red, &green, &blue, &used) < 3)
			continue;
		std::string name = line.substr(size_t(used));
		while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
			name.pop_back();
		uint32 rgb = (uint32(red) << 16) | (uint32(green) << 8) | uint32(blue);
		database->exact.emplace(name, rgb);
		database->lower.emplace(Lower(name), rgb);
		database->folded.emplace(Fold(name), rgb);
	}
	return !database->exact.empty();
}

// --- the strings of the file, as libXpm sees them (comments skipped) --------

// The quoted strings after the signature, C comments skipped. Also tells
// whether a comment before the end of the last string holds a double quote.
std::vector<std::string> LibXpmStrings(const std::string& text, size_t wanted, bool* quoteInComment)
{
	std::vector<std::string> strings;
	*quoteInComment = false;
	size_t i = kXpmSignatureLength;
	while (i < text.size() && strings.size() < wanted) {
		if (text.compare(i, 2, "/*") == 0) {
			size_t end = text.find("*/", i + 2);
			if (end == std::string::npos)
				break;
			if (text.find('"', i) < end)
				*quoteInComment = true;
			i = end + 2;
		} else if (text[i] == '"') {
			size_t end = text.find('"', i + 1);
			if (end == std::string::npos)
				break;
			strings.push_back(text.substr(i + 1, end - i - 1));
			i = end + 1;
		} else {
			i++;
		}
	}
	return strings;
}

// --- the colour of one colour line by our reader's rules --------------------

bool IsSpace(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsHex(char c)
{
	return isxdigit(uint8(c)) != 0;
}

struct LineColor {
	bool ok = false;
	uint32 argb = 0;
	char key = 0;
	std::string value;  // the value as our rules delimit it
	std::string category;  // why it may differ from an X client's view
};

// The key a word stands for (g4 as '4'), or 0.
char KeyOfWord(const std::string& word)
{
	if (word == "c" || word == "g" || word == "m" || word == "s")
		return word[0];
	return word == "g4" ? '4' : 0;
}

LineColor RulesColor(const std::string& line, size_t cpp, const Database& database)
{
	LineColor result;
	std::string text = line.substr(0, line.find('\0'));
	if (text.size() < cpp) {
		result.category = "line shorter than its code";
		return result;
	}
	// Words after the code; a key word starts its value, later words join
	// it with single blanks; a first word that is no key but starts with one
	// is that key against its value ("c#ff0000").
	std::vector<std::string> words;
	std::string word;
	for (size_t p = cpp; p <= text.size(); p++) {
		if (p == text.size() || IsSpace(text[p])) {
			if (!word.empty())
				words.push_back(word);
			word.clear();
		} else {
			word += text[p];
		}
	}
	if (words.empty()) {
		result.category = "no key";
		return result;
	}
	std::map<char, std::string> values;
	std::set<char> seen;
	char current = 0;
	for (size_t w = 0; w < words.size(); w++) {
		char key = KeyOfWord(words[w]);
		if (w == 0 && key == 0) {
			key = KeyOfWord(words[0].substr(0, 1));
			if (key == 0) {
				result.category = "key other than c, g, g4, m, s";
				return result;
			}
			seen.insert(key);
			current = key;
			values[key] = words[0].substr(1);
		} else if (key != 0) {
			current = seen.count(key) != 0 ? 0 : key;
			seen.insert(key);
		} else if (current != 0) {
			std::string& value = values[current];
			value += (value.empty() ? "" : " ") + words[w];
		}
	}
	result.ok = true;
	result.argb = 0xFF000000u;
	for (char key : {'c', 'g', '4', 'm', 's'}) {
		auto found = values.find(key);
		if (found != values.end() && !found->second.empty()) {
			result.key = key;
			result.value = found->second;
			break;
		}
	}
	const std::string& value = result.value;
	if (result.key == 0)
		return result;
	if (value[0] == '#') {
		size_t digits = 0;
		while (1 + digits < value.size() && IsHex(value[1 + digits]))
			digits++;
		if (digits != 3 && digits != 6 && digits != 9 && digits != 12) {
			result.ok = false;
			result.category = "hex colour of " + std::to_string(digits) + " digits";
			return result;
		}
		size_t per = digits / 3;
		uint32 rgb = 0;
		for (size_t channel = 0; channel < 3; channel++) {
			unsigned level
				= unsigned(std::stoul(value.substr(1 + channel * per, per), nullptr, 16));
			unsigned byte = per == 1 ? level << 4 : level >> (4 * (per - 2));
			rgb = (rgb << 8) | (byte & 0xFF);
		}
		result.argb = 0xFF000000u | rgb;
		result.value = value.substr(0, 1 + digits);
		return result;
	}
	if (strncasecmp(value.c_str(), "none", 4) == 0
		|| strncasecmp(value.c_str(), "transparent", 11) == 0) {
		result.argb = 0x00FFFFFF;
		return result;
	}
	auto found = database.lower.find(Lower(value));
	if (found != database.lower.end())
		result.argb = 0xFF000000u | found->second;
	return result;
}

// What an X client shows for libXpm's colour entry: the "c" value first
// (then g, g4, m, s), names looked up without regard to case or blanks,
// #RGB in all digit counts, each group the high bits of its channel. 0 when
// the value is unknown.
bool ClientColor(const XpmColor& entry, const Database& database, uint32* argb)
{
	const char* value = entry.c_color;
	for (const char* other : {entry.g_color, entry.g4_color, entry.m_color, entry.symbolic}) {
		if (value == nullptr)
			value = other;
	}
	if (value == nullptr)
		return false;
	if (strcasecmp(value, "None") == 0) {
		*argb = 0x00FFFFFF;
		return true;
	}
	if (value[0] == '#') {
		size_t digits = strlen(value + 1);
		if (digits % 3 != 0 || digits == 0 || digits > 12)
			return false;
		size_t per = digits / 3;
		uint32 rgb = 0;
		for (int channel = 0; channel < 3; channel++) {
			unsigned level = 0;
			for (size_t d = 0; d < per; d++) {
				if (!IsHex(value[1 + channel * per + d]))
					return false;
				char digit[2] = {value[1 + channel * per + d], 0};
				level = level * 16 + unsigned(strtoul(digit, nullptr, 16));
			}
			// The high 8 bits of the channel, as X scales a level of per digits.
			unsigned byte = per >= 2 ? level >> (4 * (per - 2)) : level << 4;
			rgb = (rgb << 8) | (byte & 0xFF);
		}
		*argb = 0xFF000000u | rgb;
		return true;
	}
	auto found = database.folded.find(Fold(value));
	if (found == database.folded.end())
		return false;
	*argb = 0xFF000000u | found->second;
	return true;
}

// Why our colour of a line differs from the X client's.
std::string ExplainColor(const std::string& line, size_t cpp, const LineColor& ours,
	const XpmColor& entry, const Database& database)
{
	(void)line;
	(void)cpp;
	if (!ours.category.empty())
		return ours.category;
	if (ours.key == 's' && entry.symbolic != nullptr)
		return "a symbolic name that names no colour is opaque black";
	if (ours.argb == 0x00FFFFFF)
		return "\"none\"/\"transparent\" prefix";
	if (!ours.value.empty() && ours.value[0] != '#'
		&& database.lower.count(Lower(ours.value)) == 0) {
		if (database.folded.count(Fold(ours.value)) != 0)
			return "names looked up with their blanks";
		return "unknown name is opaque black";
	}
	return "";
}

// --- running the add-on -------------------------------------------------------

struct Picture {
	status_t status = B_OK;
	int width = 0;
	int height = 0;
	std::vector<uint32> argb;
};

Picture DecodeBits(status_t status, const BMallocIO& stream)
{
	Picture picture;
	picture.status = status;
	const uint8* bytes = static_cast<const uint8*>(stream.Buffer());
	size_t length = stream.BufferLength();
	if (length < kBitmapHeaderSize)
		return picture;
	BitmapHeader header = DecodeBitmapHeader(bytes);
	picture.width = int(header.right - header.left) + 1;
	picture.height = int(header.bottom - header.top) + 1;
	size_t pixels = (length - kBitmapHeaderSize) / 4;
	for (size_t i = 0; i < pixels; i++) {
		const uint8* p = bytes + kBitmapHeaderSize + 4 * i;
		picture.argb.push_back(
			(uint32(p[3]) << 24) | (uint32(p[2]) << 16) | (uint32(p[1]) << 8) | p[0]);
	}
	return picture;
}

// A memory stream whose reads return at most fLimit bytes, as a pipe or a
// slow device would.
class ChunkedIO : public BMemoryIO {
public:
	ChunkedIO(const std::string& data, size_t limit) :
		BMemoryIO(data.data(), data.size()),
		fLimit(limit)
	{
	}
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		return BMemoryIO::ReadAt(position, buffer, size < fLimit ? size : fLimit);
	}

private:
	size_t fLimit;
};

std::string Contents(const BMallocIO& stream)
{
	return std::string(static_cast<const char*>(stream.Buffer()), stream.BufferLength());
}

// Our reading of text with reads of at most limit bytes, and of text with
// CR LF line ends: both must give the same status and bytes as a plain read.
std::string CheckStreaming(const std::string& text, status_t status, const BMallocIO& bits)
{
	std::string problems;
	for (size_t limit : {size_t(9), size_t(13), size_t(787)}) {
		ChunkedIO source(text, limit);
		translator_info info{};
		info.type = XPM_TYPE;
		BMallocIO out;
		status_t chunked = Translate(&source, &info, nullptr, B_TRANSLATOR_BITMAP, &out);
		if (chunked != status || Contents(out) != Contents(bits))
			problems += " reads of " + std::to_string(limit) + " bytes differ;";
	}
	std::string crlf;
	for (char c : text) {
		if (c == '\n')
			crlf += '\r';
		crlf += c;
	}
	BMemoryIO source(crlf.data(), crlf.size());
	translator_info info{};
	info.type = XPM_TYPE;
	BMallocIO out;
	status_t crlfStatus = Translate(&source, &info, nullptr, B_TRANSLATOR_BITMAP, &out);
	if (crlfStatus != status || Contents(out) != Contents(bits))
		problems += " CR LF line ends differ;";
	return problems;
}

// Our reading of every prefix of text (every offset for small files, some
// hundred spread over larger ones): no crash, status B_ILLEGAL_DATA before
// the signature is whole, -1 (the end of the stream) while a string is still
// needed, and what was written is a prefix of the whole file's output.
std::string CheckTruncation(const std::string& text, status_t status, const BMallocIO& bits)
{
	std::string whole = Contents(bits);
	size_t step = text.size() <= 4096 ? 1 : text.size() / 256;
	for (size_t length = 0; length < text.size(); length += step) {
		BMemoryIO source(text.data(), length);
		translator_info info{};
		info.type = XPM_TYPE;
		BMallocIO out;
		status_t cut = Translate(&source, &info, nullptr, B_TRANSLATOR_BITMAP, &out);
		std::string written = Contents(out);
		bool fine = whole.compare(0, written.size(), written) == 0;
		if (length < kXpmSignatureLength)
			fine = fine && cut == B_ILLEGAL_DATA;
		else if (cut != B_OK && cut != B_ERROR)
			fine = fine && cut == status;
		else if (cut == B_OK)
			fine = fine && status == B_OK && written == whole;
		if (!fine) {
			return " cut at " + std::to_string(length) + ": status " + Hex(uint32(cut)) + ", "
				+ std::to_string(written.size()) + " bytes written;";
		}
	}
	return "";
}

// Altered copies of a real file (a byte replaced by one that matters to the
// syntax, a byte removed, a piece repeated), deterministic per file: our
// reader must agree with the model of its rules on each, and not crash.
std::string CheckMutations(const std::string& text, const Database& database);

status_t OurTranslate(const std::string& input, uint32 from, uint32 to, BMallocIO* output)
{
	BMemoryIO source(input.data(), input.size());
	translator_info info{};
	info.type = from;
	return Translate(&source, &info, nullptr, to, output);
}

std::string BitsOf(const Picture& picture)
{
	BMallocIO stream;
	uint8 header[kBitmapHeaderSize];
	EncodeBitmapHeader(MakeBitmapHeader(uint32(picture.width), uint32(picture.height)), header);
	stream.Write(header, sizeof(header));
	for (uint32 argb : picture.argb) {
		const uint8 p[4] = {uint8(argb), uint8(argb >> 8), uint8(argb >> 16), uint8(argb >> 24)};
		stream.Write(p, 4);
	}
	return std::string(static_cast<const char*>(stream.Buffer()), stream.BufferLength());
}

double Seconds(Clock::duration d)
{
	return std::chrono::duration<double>(d).count();
}

template<typename F>
double Best(F&& run)
{
	double best = 1e9;
	for (int i = 0; i < gRuns; i++) {
		Clock::time_point start = Clock::now();
		run();
		double t = Seconds(Clock::now() - start);
		if (t < best)
			best = t;
	}
	return best;
}

// --- the whole image by our reader's rules -------------------------------------

// An independent model of our reader: every quoted string after the signature
// (comments are not recognised), the values line, the colour lines by
// RulesColor, and rows decoded by a scan of the table in order, where an
// unmatched code leaves the pixel and stops the row. The one row buffer is
// not cleared between rows.
Picture EmulateRules(const std::string& text, const Database& database)
{
	Picture picture;
	if (text.compare(0, kXpmSignatureLength, kXpmHeader, kXpmSignatureLength) != 0) {
		picture.status = B_ILLEGAL_DATA;
		return picture;
	}
	size_t cursor = kXpmSignatureLength;
	auto next = [&](std::string* string) {
		size_t open = text.find('"', cursor);
		size_t close = open == std::string::npos ? open : text.find('"', open + 1);
		if (close == std::string::npos)
			return false;
		*string = text.substr(open + 1, close - open - 1);
		*string = string->substr(0, string->find('\0'));
		cursor = close + 1;
		return true;
	};
	std::string values;
	if (!next(&values)) {
		picture.status = B_ERROR;
		return picture;
	}
	long numbers[4];
	const char* p = values.c_str();
	for (long& number : numbers) {
		char* end;
		while (IsSpace(*p))
			p++;
		number = strtol(p, &end, 10);
		if (end == p) {
			picture.status = B_ILLEGAL_DATA;
			return picture;
		}
		p = end;
	}
	long width = numbers[0], height = numbers[1], colors = numbers[2], cpp = numbers[3];
	if (cpp < 1 || cpp > 6 || width < 1 || width > 65535 || height < 1 || height > 65535
		|| colors < 1 || colors > 0x1000000) {
		picture.status = B_ILLEGAL_DATA;
		return picture;
	}
	picture.width = int(width);
	picture.height = int(height);
	std::vector<std::string> codes;
	std::vector<uint32> table;
	for (long i = 0; i < colors; i++) {
		std::string line;
		if (!next(&line)) {
			picture.status = B_ERROR;
			return picture;
		}
		LineColor color = RulesColor(line, size_t(cpp), database);
		if (!color.ok) {
			picture.status = B_ILLEGAL_DATA;
			return picture;
		}
		codes.push_back(line.substr(0, size_t(cpp)));
		table.push_back(color.argb);
	}
	std::vector<uint32> row(size_t(width), 0);
	for (long y = 0; y < height; y++) {
		std::string string;
		if (!next(&string)) {
			picture.status = B_ERROR;
			return picture;
		}
		size_t position = 0;
		for (long x = 0; x < width; x++) {
			size_t entry = 0;
			while (entry < codes.size() && string.compare(position, size_t(cpp), codes[entry]) != 0)
				entry++;
			if (entry == codes.size() || position + size_t(cpp) > string.size())
				continue;
			row[size_t(x)] = table[entry];
			position += size_t(cpp);
		}
		picture.argb.insert(picture.argb.end(), row.begin(), row.end());
	}
	return picture;
}

std::string CheckMutations(const std::string& text, const Database& database)
{
	static const char kBytes[] = "\"\" \t\n#cgmsx.0123456789/*,\\\0";
	uint32 seed = 2166136261u;
	for (char c : text)
		seed = (seed ^ uint8(c)) * 16777619u;
	auto random = [&seed](size_t bound) {
		seed = seed * 1103515245u + 12345u;
		return bound == 0 ? 0 : size_t(seed >> 8) % bound;
	};
	for (int m = 0; m < gMutations && !text.empty(); m++) {
		std::string altered = text;
		for (int edits = 1 + int(random(3)); edits > 0; edits--) {
			size_t at = kXpmSignatureLength + random(altered.size() - kXpmSignatureLength);
			if (at >= altered.size())
				break;
			switch (random(3)) {
				case 0: altered[at] = kBytes[random(sizeof(kBytes) - 1)]; break;
				case 1: altered.erase(at, 1); break;
				default: altered.insert(at, altered.substr(at, random(40))); break;
			}
		}
		BMallocIO bits;
		status_t status = OurTranslate(altered, XPM_TYPE, B_TRANSLATOR_BITMAP, &bits);
		Picture ours = DecodeBits(status, bits);
		Picture model = EmulateRules(altered, database);
		if (model.status != ours.status || model.argb != ours.argb
			|| (model.status == B_OK
				&& (model.width != ours.width || model.height != ours.height))) {
			std::string name = (std::filesystem::temp_directory_path()
				/ ("xpm-compare-altered-" + std::to_string(gSavedCopies++) + ".xpm"))
								   .string();
			std::ofstream(name, std::ios::binary) << altered;
			return " altered copy " + name + " (model " + Hex(uint32(model.status)) + ", ours "
				+ Hex(uint32(ours.status)) + ");";
		}
	}
	return "";
}

// --- one file ----------------------------------------------------------------

struct Totals {
	int files = 0;
	int agreed = 0;
	int explained = 0;
	int faults = 0;
	int bothRefused = 0;
	int roundTrips = 0;
	int roundTripFaults = 0;
	std::map<std::string, int> categories;
	double oursRead = 0, libRead = 0, oursWrite = 0, libWrite = 0;
	int timedFiles = 0;
	int bitmaps = 0;
	double bitmapWrite = 0;  // bitmap stream files written (no peer)
};

void Report(const std::string& path, const std::string& verdict, const std::string& detail)
{
	if (gVerbose || verdict == "FAULT")
		printf("%-9s %s%s%s\n", verdict.c_str(), path.c_str(), detail.empty() ? "" : ": ",
			detail.c_str());
}

// A bitmap stream file (from any source of real pictures): our writer, with
// the default threshold and with 128, then libXpm and our reader read the
// text back: every pixel at or above the threshold opaque with its colour,
// every pixel below it transparent white.
void CheckBitmap(const std::string& path, const std::string& bits, const Database& database,
	Totals* totals)
{
	BMallocIO decoded;
	decoded.Write(bits.data(), bits.size());
	Picture picture = DecodeBits(B_OK, decoded);
	std::string problems;
	for (int32 threshold : {1, 128}) {
		BMemoryIO source(bits.data(), bits.size());
		translator_info info{};
		info.type = B_TRANSLATOR_BITMAP;
		BMessage settings;
		settings.AddInt32("threshold", threshold);
		BMallocIO out;
		Clock::time_point start = Clock::now();
		status_t status = Translate(&source, &info, &settings, XPM_TYPE, &out);
		double seconds = Seconds(Clock::now() - start);
		if (threshold == 1)
			totals->bitmapWrite += seconds;
		std::string xpm = Contents(out);
		std::vector<uint32> wanted;
		for (uint32 argb : picture.argb)
			wanted.push_back((argb >> 24) < uint32(threshold) ? 0x00FFFFFFu : argb | 0xFF000000u);

		XpmImage back;
		bool same = status == B_OK
			&& XpmCreateXpmImageFromBuffer(xpm.data(), &back, nullptr) == XpmSuccess;
		if (same) {
			same = back.width == unsigned(picture.width) && back.height == unsigned(picture.height);
			for (unsigned i = 0; same && i < back.width * back.height; i++) {
				uint32 argb = 0;
				same = ClientColor(back.colorTable[back.data[i]], database, &argb)
					&& argb == wanted[i];
			}
			if (threshold == 1 && gVerbose) {
				printf("%s: %ux%u, %u colours, cpp %u\n", path.c_str(), back.width, back.height,
					back.ncolors, back.cpp);
			}
			XpmFreeXpmImage(&back);
		}
		if (!same)
			problems += " libXpm reads other pixels (threshold " + std::to_string(threshold) + ");";
		BMallocIO again;
		status_t reread = OurTranslate(xpm, XPM_TYPE, B_TRANSLATOR_BITMAP, &again);
		if (reread != B_OK || DecodeBits(reread, again).argb != wanted)
			problems
				+= " our reader reads other pixels (threshold " + std::to_string(threshold) + ");";
	}
	totals->files++;
	totals->roundTrips++;
	totals->bitmaps++;
	if (problems.empty()) {
		totals->agreed++;
		Report(path, "agreed", "");
	} else {
		totals->faults++;
		totals->roundTripFaults++;
		Report(path, "FAULT", problems);
	}
}

void CheckFile(const std::string& path, const Database& database, Totals* totals)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream buffer;
	buffer << in.rdbuf();
	std::string text = buffer.str();
	if (text.compare(0, 4, "bits") == 0) {
		CheckBitmap(path, text, database, totals);
		return;
	}
	totals->files++;

	// Ours, the way a host calls the add-on.
	BMemoryIO identifySource(text.data(), text.size());
	translator_info info{};
	status_t identified = Identify(&identifySource, nullptr, nullptr, &info, B_TRANSLATOR_BITMAP);
	BMallocIO ourBits;
	status_t ourStatus = OurTranslate(text, XPM_TYPE, B_TRANSLATOR_BITMAP, &ourBits);
	Picture ours = DecodeBits(ourStatus, ourBits);
	if (!gDumpDir.empty()) {
		std::string base = gDumpDir + "/" + std::to_string(gFileNumber);
		std::ofstream(base + ".bits", std::ios::binary) << Contents(ourBits);
		std::ofstream(base + ".status") << Hex(uint32(ourStatus)) << "\n";
	}

	// libXpm.
	XpmImage image;
	XpmInfo xpmInfo;
	int libStatus = XpmReadFileToXpmImage(const_cast<char*>(path.c_str()), &image, &xpmInfo);

	std::set<std::string> reasons;
	if (gMutations > 0
		&& text.compare(0, kXpmSignatureLength, kXpmHeader, kXpmSignatureLength) == 0) {
		if (std::string mutated = CheckMutations(text, database); !mutated.empty())
			reasons.insert("FAULT:" + mutated);
	}
	if (gTruncate) {
		if (std::string cut = CheckTruncation(text, ourStatus, ourBits); !cut.empty())
			reasons.insert("FAULT:" + cut);
	}
	if (std::string streaming = CheckStreaming(text, ourStatus, ourBits); !streaming.empty())
		reasons.insert("FAULT:" + streaming);
	// Our reader against the model of its rules, on every file.
	Picture model = EmulateRules(text, database);
	if (model.status != ours.status || model.argb != ours.argb
		|| (model.status == B_OK && (model.width != ours.width || model.height != ours.height)))
		reasons.insert("FAULT: differs from the reading rules (model " + Hex(uint32(model.status))
			+ ", ours " + Hex(uint32(ours.status)) + ")");
	bool signature = text.compare(0, kXpmSignatureLength, kXpmHeader, kXpmSignatureLength) == 0;
	if (!signature)
		reasons.insert("no exact \"/* XPM */\" at the start");
	if (signature && (identified != B_OK || info.type != XPM_TYPE))
		reasons.insert("FAULT: not identified");

	std::string detail;
	bool fault = false;
	if (libStatus != XpmSuccess) {
		bool faulty = false;
		for (const std::string& reason : reasons)
			faulty = faulty || reason.rfind("FAULT", 0) == 0;
		if (ourStatus != B_OK && !faulty) {
			totals->bothRefused++;
			Report(path, "refused",
				"libXpm " + std::to_string(libStatus) + ", ours " + Hex(uint32(ourStatus)));
			return;
		}
		reasons.insert("libXpm refuses (" + std::to_string(libStatus) + ")");
	} else if (signature) {
		size_t cpp = image.cpp;
		bool quoteInComment = false;
		std::vector<std::string> strings
			= LibXpmStrings(text, 1 + image.ncolors + image.height, &quoteInComment);
		if (quoteInComment)
			reasons.insert("a quote in a comment starts a string");

		// The colour table by our rules; duplicate codes resolve to the first.
		std::vector<uint32> table(image.ncolors, 0);
		std::vector<bool> used(image.ncolors, false);
		for (unsigned i = 0; i < image.width * image.height; i++)
			used[image.data[i]] = true;
		bool refused = false;
		std::map<std::string, unsigned> firstOfCode;
		for (unsigned i = 0; i < image.ncolors; i++) {
			const XpmColor& entry = image.colorTable[i];
			std::string line = 1 + i < strings.size() ? strings[1 + i] : "";
			LineColor rules = RulesColor(line, cpp, database);
			if (!rules.ok) {
				refused = true;
				reasons.insert(rules.category);
				continue;
			}
			std::string code(entry.string, cpp);
			auto first = firstOfCode.emplace(code, i);
			if (!first.second)
				reasons.insert("duplicate codes: the earlier entry wins");
			table[i] = rules.argb;
			uint32 client;
			if (used[i] && (!ClientColor(entry, database, &client) || client != rules.argb)) {
				std::string why = ExplainColor(line, cpp, rules, entry, database);
				reasons.insert(why.empty() ? "FAULT: colour \"" + line + "\"" : why);
			}
		}
		if (refused) {
			if (ourStatus != B_ILLEGAL_DATA) {
				fault = true;
				detail = "a line our rules refuse, status " + Hex(uint32(ourStatus));
			}
		} else {
			std::vector<uint32> expected;
			for (unsigned i = 0; i < image.width * image.height; i++) {
				std::string code(image.colorTable[image.data[i]].string, cpp);
				expected.push_back(table[firstOfCode[code]]);
			}
			if (ourStatus != B_OK) {
				fault = true;
				detail = "ours " + Hex(uint32(ourStatus)) + ", libXpm reads it";
			} else if (ours.width != int(image.width) || ours.height != int(image.height)) {
				fault = true;
				detail = "size " + std::to_string(ours.width) + "x" + std::to_string(ours.height);
			} else if (ours.argb != expected) {
				size_t i = 0;
				while (ours.argb[i] == expected[i])
					i++;
				detail = "pixel (" + std::to_string(i % image.width) + ", "
					+ std::to_string(i / image.width) + ") ours " + Hex(ours.argb[i])
					+ ", expected " + Hex(expected[i]);
				if (!quoteInComment)
					fault = true;  // else the model above has the last word
			}
		}
	}
	for (const std::string& reason : reasons) {
		if (reason.rfind("FAULT", 0) == 0)
			fault = true;
	}

	// Round trip through our writer and libXpm.
	if (ourStatus == B_OK && !ours.argb.empty()) {
		totals->roundTrips++;
		BMallocIO ourXpm;
		std::string bits = BitsOf(ours);
		status_t written = OurTranslate(bits, B_TRANSLATOR_BITMAP, XPM_TYPE, &ourXpm);
		std::string xpm = Contents(ourXpm);
		XpmImage back;
		bool same = false;
		if (written == B_OK
			&& XpmCreateXpmImageFromBuffer(xpm.data(), &back, nullptr) == XpmSuccess) {
			same = back.width == unsigned(ours.width) && back.height == unsigned(ours.height);
			for (unsigned i = 0; same && i < back.width * back.height; i++) {
				uint32 argb = 0;
				same = ClientColor(back.colorTable[back.data[i]], database, &argb);
				uint32 wanted = (ours.argb[i] >> 24) < 1 ? 0x00FFFFFFu : ours.argb[i] | 0xFF000000u;
				same = same && argb == wanted;
			}
			XpmFreeXpmImage(&back);
		}
		// And our reader reads our writer's text back to the same pixels.
		BMallocIO again;
		status_t reread = OurTranslate(xpm, XPM_TYPE, B_TRANSLATOR_BITMAP, &again);
		Picture back2 = DecodeBits(reread, again);
		for (size_t i = 0; same && i < back2.argb.size(); i++) {
			uint32 wanted = (ours.argb[i] >> 24) < 1 ? 0x00FFFFFFu : ours.argb[i] | 0xFF000000u;
			same = back2.argb[i] == wanted;
		}
		same = same && reread == B_OK && back2.argb.size() == ours.argb.size();
		if (!same) {
			totals->roundTripFaults++;
			fault = true;
			detail += " round trip differs";
		}

		// Timing, all from memory.
		if (libStatus == XpmSuccess) {
			totals->timedFiles++;
			totals->oursRead += Best([&] {
				BMallocIO out;
				OurTranslate(text, XPM_TYPE, B_TRANSLATOR_BITMAP, &out);
			});
			std::vector<uint32> table(image.ncolors);
			for (unsigned i = 0; i < image.ncolors; i++)
				ClientColor(image.colorTable[i], database, &table[i]);
			totals->libRead += Best([&] {
				std::string copy = text;
				XpmImage parsed;
				if (XpmCreateXpmImageFromBuffer(copy.data(), &parsed, nullptr) != XpmSuccess)
					return;
				std::vector<uint32> colors(parsed.ncolors);
				for (unsigned i = 0; i < parsed.ncolors; i++)
					ClientColor(parsed.colorTable[i], database, &colors[i]);
				std::vector<uint32> pixels(size_t(parsed.width) * parsed.height);
				for (size_t i = 0; i < pixels.size(); i++)
					pixels[i] = colors[parsed.data[i]];
				XpmFreeXpmImage(&parsed);
			});
			totals->oursWrite += Best([&] {
				BMallocIO out;
				OurTranslate(bits, B_TRANSLATOR_BITMAP, XPM_TYPE, &out);
			});
			totals->libWrite += Best([&] {
				// XpmCreateBufferFromXpmImage fails with XpmNoMemory in this
				// libXpm; the file writer does the same formatting.
				XpmWriteFileFromXpmImage(const_cast<char*>("/dev/null"), &image, nullptr);
			});
		}
	}
	if (libStatus == XpmSuccess)
		XpmFreeXpmImage(&image);

	std::string why;
	for (const std::string& reason : reasons) {
		totals->categories[reason]++;
		why += (why.empty() ? "" : "; ") + reason;
	}
	if (!detail.empty())
		why += (why.empty() ? "" : "; ") + detail;
	if (fault) {
		totals->faults++;
		Report(path, "FAULT", why);
	} else if (!reasons.empty() || !detail.empty()) {
		totals->explained++;
		Report(path, "expected", why);
	} else {
		totals->agreed++;
		Report(path, "agreed", "");
	}
}

}  // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> paths;
	for (int i = 1; i < argc; i++) {
		std::string argument = argv[i];
		if (argument == "-v") {
			gVerbose = true;
		} else if (argument == "-d" && i + 1 < argc) {
			gDumpDir = argv[++i];
		} else if (argument == "-m" && i + 1 < argc) {
			gMutations = atoi(argv[++i]);
		} else if (argument == "-t") {
			gTruncate = true;
		} else if (argument == "-r" && i + 1 < argc) {
			gRuns = atoi(argv[++i]);
		} else if (argument == "-") {
			std::string line;
			while (std::getline(std::cin, line))
				paths.push_back(line);
		} else {
			paths.push_back(argument);
		}
	}
	Database database;
	if (!LoadDatabase(&database)) {
		fprintf(stderr, "xpm-compare: no X11 colour database (/etc/X11/rgb.txt)\n");
		return 2;
	}
	Totals totals;
	for (const std::string& path : paths) {
		if (gVerbose)
			fprintf(stderr, "checking %s\n", path.c_str());
		gFileNumber++;
		CheckFile(path, database, &totals);
	}

	printf("files %d: agreed %d, differences the reading rules explain %d, refused by both %d, "
		   "FAULTS %d\n",
		totals.files, totals.agreed, totals.explained, totals.bothRefused, totals.faults);
	printf("round trips (our bits -> our XPM -> libXpm) %d, differing %d\n", totals.roundTrips,
		totals.roundTripFaults);
	for (const auto& [reason, count] : totals.categories)
		printf("  %5d  %s\n", count, reason.c_str());
	if (totals.timedFiles > 0) {
		printf("timing over %d files (best of %d, from memory):\n", totals.timedFiles, gRuns);
		printf("  read   ours %.4fs  libXpm %.4fs  ratio %.2f\n", totals.oursRead, totals.libRead,
			totals.oursRead / totals.libRead);
		printf("  write  ours %.4fs  libXpm %.4fs  ratio %.2f\n", totals.oursWrite, totals.libWrite,
			totals.oursWrite / totals.libWrite);
	}
	if (totals.bitmaps > 0) {
		printf("bitmap streams written: %d in %.4fs (threshold 1, one run)\n", totals.bitmaps,
			totals.bitmapWrite);
	}
	return totals.faults == 0 ? 0 : 1;
}
