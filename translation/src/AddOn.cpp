/*
 * Turns one shared library into a callable translator. Load opens it, resolves the nine symbols
 * into pointers and checks that the names and format tables end; the lookups and forwarding calls
 * then work through those pointers, so they need a Load that returned true. The pointers lead into
 * the library's own memory and may not be used once the destructor has closed it.
 */
#include "AddOn.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// A table may hold at most this many rows before its terminator; a table
// without one within the limit is refused.
constexpr int kMaxFormatRows = 256;

// The bound is inclusive: indexes 0 to 256 are looked at, so 256 rows and a terminator pass, while
// a first zero type at index 257 is refused.
bool TableEnds(const translation_format* table)
{
	for (int i = 0; i <= kMaxFormatRows; i++) {
		if (table[i].type == 0)
			return true;
	}
	return false;
}

// Has no limit of its own and relies on Load having passed the table through TableEnds. The result
// points at the library's rows, not at copies.
std::vector<const translation_format*> Rows(const translation_format* table)
{
	std::vector<const translation_format*> rows;
	for (int i = 0; table[i].type != 0; i++)
		rows.push_back(&table[i]);
	return rows;
}

bool NameEnds(const char* text)
{
	// Passes at most 4095 characters plus the zero byte.
	for (int i = 0; i < 4096; i++) {
		if (text[i] == '\0')
			return true;
	}
	return false;
}

}  // namespace

AddOn::~AddOn()
{
	// Also closes a library that opened but then failed a later check in Load, since fHandle stays
	// set there.
	if (fHandle != nullptr)
		dlclose(fHandle);
}

bool AddOn::Load(const std::string& path, std::string* error)
{
	fPath = path;
	size_t slash = path.rfind('/');
	fStem = slash == std::string::npos ? path : path.substr(slash + 1);
	// Cuts at the last dot only, so "a.b.so" gives "a.b"; a name whose only dot comes first, such
	// as ".so", stays whole.
	if (size_t dot = fStem.rfind('.'); dot != std::string::npos && dot > 0)
		fStem = fStem.substr(0, dot);

	// The file's identity, taken as dlopen reaches it (links followed). A
	// file that cannot be examined is left to dlopen to report.
	struct stat info;
	if (stat(path.c_str(), &info) == 0) {
		fKnownFile = true;
		fDevice = info.st_dev;
		fInode = info.st_ino;
	}

	// RTLD_NOW makes unresolved functions fail here rather than in a later call. RTLD_LOCAL keeps
	// the exported names, the same in each add-on, out of the lookups of libraries loaded later.
	fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (fHandle == nullptr) {
		const char* reason = dlerror();
		*error = "cannot load add-on " + path + ": " + (reason != nullptr ? reason : "unknown");
		return false;
	}

	std::string missing;
	// Collects the absent names instead of stopping at the first, so one message can list several.
	auto resolve = [&](const char* symbol) -> void* {
		void* address = dlsym(fHandle, symbol);
		if (address == nullptr)
			missing += missing.empty() ? symbol : std::string(", ") + symbol;
		return address;
	};
	fName = static_cast<const char*>(resolve("translatorName"));
	fInfo = static_cast<const char*>(resolve("translatorInfo"));
	fVersion = static_cast<const int32*>(resolve("translatorVersion"));
	fInputFormats = static_cast<const translation_format*>(resolve("inputFormats"));
	fOutputFormats = static_cast<const translation_format*>(resolve("outputFormats"));
	fIdentify = reinterpret_cast<translator_identify_func>(resolve("Identify"));
	fTranslate = reinterpret_cast<translator_translate_func>(resolve("Translate"));
	fMakeConfig = reinterpret_cast<translator_make_config_func>(resolve("MakeConfig"));
	fGetConfigMessage
		= reinterpret_cast<translator_get_config_message_func>(resolve("GetConfigMessage"));
	// Must come before the checks below, which read through these pointers and would dereference
	// null.
	if (!missing.empty()) {
		*error = "add-on " + path + " is not a translator: it lacks " + missing;
		return false;
	}
	if (!NameEnds(fName) || !NameEnds(fInfo) || !TableEnds(fInputFormats)
		|| !TableEnds(fOutputFormats)) {
		*error = "add-on " + path + " publishes a malformed name or format table";
		return false;
	}
	return true;
}

std::vector<const translation_format*> AddOn::InputFormats() const
{
	return Rows(fInputFormats);
}

std::vector<const translation_format*> AddOn::OutputFormats() const
{
	return Rows(fOutputFormats);
}

status_t AddOn::Identify(BPositionIO* source, const translation_format* hint, BMessage* extension,
	translator_info* info, uint32 outType) const
{
	return fIdentify(source, hint, extension, info, outType);
}

status_t AddOn::Translate(BPositionIO* source, const translator_info* info, BMessage* extension,
	uint32 outType, BPositionIO* destination) const
{
	return fTranslate(source, info, extension, outType, destination);
}

status_t AddOn::MakeConfig(BMessage* extension, BView** view, BRect* extent) const
{
	return fMakeConfig(extension, view, extent);
}

status_t AddOn::GetConfigMessage(BMessage* extension) const
{
	return fGetConfigMessage(extension);
}

bool AddOn::Matches(const std::string& nameOrStem) const
{
	return strcasecmp(nameOrStem.c_str(), fStem.c_str()) == 0
		|| strcasecmp(nameOrStem.c_str(), fName) == 0;
}

const translation_format* AddOn::InputRow(uint32 type) const
{
	for (const translation_format* row = fInputFormats; row->type != 0; row++) {
		if (row->type == type)
			return row;
	}
	return nullptr;
}

// Input formats count as outputs too, and equal types pass without either table being consulted.
bool AddOn::Writes(uint32 inType, uint32 outType) const
{
	if (inType == outType)
		return true;
	for (const translation_format* table : {fInputFormats, fOutputFormats}) {
		for (const translation_format* row = table; row->type != 0; row++) {
			if (row->type == outType)
				return true;
		}
	}
	return false;
}
