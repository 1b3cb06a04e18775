// One loaded translator add-on, reached only through its nine exported
// symbols.
#ifndef ADD_ON_H
#define ADD_ON_H

#include <string>
#include <sys/types.h>
#include <vector>

#include "TranslatorAddOn.h"

class AddOn {
public:
	AddOn() = default;
	~AddOn();
	AddOn(const AddOn&) = delete;
	AddOn& operator=(const AddOn&) = delete;

	// Loads the shared library at path and resolves the nine symbols. On
	// failure returns false with a message naming the file and what is wrong.
	bool Load(const std::string& path, std::string* error);

	const std::string& Path() const { return fPath; }
	// True when both were loaded from one file (the same device and inode),
	// whatever path, symbolic or hard link reached it.
	bool SameFile(const AddOn& other) const
	{
		return fKnownFile && other.fKnownFile && fDevice == other.fDevice && fInode == other.fInode;
	}
	// The file name without directory and extension ("Wicket").
	const std::string& Stem() const { return fStem; }

	const char* Name() const { return fName; }
	const char* Info() const { return fInfo; }
	int32 Version() const { return *fVersion; }
	// The rows of a format table, without its terminating all-zero row.
	std::vector<const translation_format*> InputFormats() const;
	std::vector<const translation_format*> OutputFormats() const;

	status_t Identify(BPositionIO* source, const translation_format* hint, BMessage* extension,
		translator_info* info, uint32 outType) const;
	status_t Translate(BPositionIO* source, const translator_info* info, BMessage* extension,
		uint32 outType, BPositionIO* destination) const;
	status_t MakeConfig(BMessage* extension, BView** view, BRect* extent) const;
	status_t GetConfigMessage(BMessage* extension) const;

	// The file stem or the published name, in any case ("wicket").
	bool Matches(const std::string& nameOrStem) const;

	// True when the tables say the add-on turns inType into outType: the
	// same type (its copy), or outType among its input or output formats.
	bool Writes(uint32 inType, uint32 outType) const;
	// The first row of the input table for type, or null.
	const translation_format* InputRow(uint32 type) const;

private:
	void* fHandle = nullptr;
	std::string fPath;
	bool fKnownFile = false;
	dev_t fDevice = 0;
	ino_t fInode = 0;
	std::string fStem;
	const char* fName = nullptr;
	const char* fInfo = nullptr;
	const int32* fVersion = nullptr;
	const translation_format* fInputFormats = nullptr;
	const translation_format* fOutputFormats = nullptr;
	translator_identify_func fIdentify = nullptr;
	translator_translate_func fTranslate = nullptr;
	translator_make_config_func fMakeConfig = nullptr;
	translator_get_config_message_func fGetConfigMessage = nullptr;
};

#endif
