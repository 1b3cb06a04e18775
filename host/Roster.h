// The set of loaded add-ons, and the choice of one for a stream.
#ifndef ROSTER_H
#define ROSTER_H

#include <memory>
#include <string>
#include <vector>

#include "AddOn.h"

class Roster {
public:
	// Loads the add-ons asked for in wanted (each a path to a file or directory, or
	// a stem or published name looked up in TRANSKIT_ADDONS, then in the
	// default directory). With none asked for, the colon-separated list in
	// TRANSKIT_ADDONS, else the default directory.
	// Returns false with a message when one cannot be loaded.
	bool Load(const std::vector<std::string>& wanted, std::string* error);

	const std::vector<std::unique_ptr<AddOn>>& AddOns() const { return fAddOns; }

	struct Choice {
		const AddOn* addOn = nullptr;
		translator_info info{};
		status_t status = B_NO_TRANSLATOR;  // of the best refusal when no add-on
	};

	// Calls Identify on every add-on (the stream seeked back to 0 before each)
	// and keeps the one with the best quality x capability among those that
	// return B_OK; the first loaded wins a tie. When none accepts, the status
	// is the most telling refusal: a stream error over B_ILLEGAL_DATA over
	// B_NO_TRANSLATOR.
	Choice Identify(BPositionIO* source, BMessage* extension, uint32 outType) const;

	// Without identification: the add-on that lists inType among its input
	// formats and outType among its input or output formats, best quality x
	// capability of the inType row.
	Choice ChooseFor(uint32 inType, uint32 outType) const;

	// The default add-on directory: add-ons/ beside the executable's
	// directory (the build tree), else lib/transkit/add-ons (an install).
	static std::string DefaultDirectory();

private:
	bool _LoadPath(const std::string& path, std::string* error);
	std::string _FindByName(const std::string& name) const;

	std::vector<std::unique_ptr<AddOn>> fAddOns;
};

#endif
