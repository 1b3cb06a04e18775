// BPath: a file-system path, built by appending leaves.
#ifndef _PATH_H
#define _PATH_H

#include <string>

#include "SupportDefs.h"

class BPath {
public:
	BPath();
	explicit BPath(const char* path, const char* leaf = nullptr);

	status_t SetTo(const char* path, const char* leaf = nullptr);
	void Unset();
	status_t InitCheck() const;

	// Appends "/" and the leaf. The leaf is taken as it is (no normalisation);
	// an absolute leaf or an empty path is refused with B_BAD_VALUE.
	status_t Append(const char* leaf);

	// The path, or null when the object holds none.
	const char* Path() const;
	const char* Leaf() const;

private:
	std::string fPath;
	status_t fStatus;
};

#endif
