/*
 * Keeps a path as text with a status that says whether it is set; the accessors give nullptr until
 * SetTo has taken a path, and Append extends only a valid one.
 */
#include "Path.h"

#include <cstring>

BPath::BPath() :
	fStatus(B_NO_INIT)
{
}

BPath::BPath(const char* path, const char* leaf) :
	fStatus(B_NO_INIT)
{
	SetTo(path, leaf);
}

status_t BPath::SetTo(const char* path, const char* leaf)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	fPath = path;
	fStatus = B_OK;
	if (leaf != nullptr)
		return Append(leaf);
	return B_OK;
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BPath::InitCheck() const
{
	return fStatus;
}

status_t BPath::Append(const char* leaf)
{
	if (fStatus != B_OK)
		return fStatus;
	if (leaf == nullptr || leaf[0] == '/')
		return B_BAD_VALUE;
	if (leaf[0] == '\0')
		return B_OK;
	// B_OK implies a non-empty fPath, so back() has a character to read. The path / plus tmp gives
	// /tmp, not //tmp.
	if (fPath.back() != '/')
		fPath += '/';
	fPath += leaf;
	return B_OK;
}

const char* BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// A path that ends in a slash, such as a/b/, has an empty leaf.
	size_t slash = fPath.rfind('/');
	return slash == std::string::npos ? fPath.c_str() : fPath.c_str() + slash + 1;
}
