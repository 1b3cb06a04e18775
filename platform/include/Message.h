// BMessage: a code (`what`) and typed, named fields, each holding one or more
// items. A find succeeds only for an item of that name, type and index; on
// failure the out value is left untouched.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <string>
#include <vector>

#include "SupportDefs.h"
#include "TypeConstants.h"

class BMessage {
public:
	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	uint32 what;

	status_t AddBool(const char* name, bool value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddString(const char* name, const char* value);
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes);

	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindString(const char* name, const char** value) const;
	status_t FindString(const char* name, int32 index, const char** value) const;
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;

	// Type and item count of a field; B_NAME_NOT_FOUND when absent.
	status_t GetInfo(const char* name, type_code* type, int32* count) const;
	int32 CountNames() const;
	// Name of the field at position index (in the order fields were added).
	const char* NameAt(int32 index) const;
	bool HasData(const char* name, type_code type, int32 index = 0) const;
	status_t RemoveName(const char* name);
	void MakeEmpty();
	bool IsEmpty() const;

	// The message as bytes, for another process of the same machine: what,
	// then each field's name, type and items, every count and size a
	// native-order uint32. Unflatten takes such bytes back, checking every
	// count and size against what is left; on failure (B_BAD_VALUE) the
	// message is left as it was.
	status_t Flatten(std::string* out) const;
	status_t Unflatten(const void* data, size_t size);

private:
	struct Field {
		std::string name;
		type_code type;
		std::vector<std::vector<uint8>> items;
	};

	const Field* _Find(const char* name) const;
	status_t _Add(const char* name, type_code type, const void* data, size_t size);
	status_t _FindItem(const char* name, type_code type, int32 index,
		const std::vector<uint8>** item) const;

	std::vector<Field> fFields;
};

#endif
