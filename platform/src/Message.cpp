/*
 * Stores named fields, each with one type and a list of items kept as raw bytes. The typed Add
 * methods turn their value into bytes and go through _Add; the Find methods go through _FindItem,
 * which checks name, type and index in that order. Found strings and data are pointers into the
 * message, not copies.
 */
#include "Message.h"

#include <cstring>

namespace {

// Copies out an item of a fixed-size number type, which must be exactly
// that size.
template<typename Number>
status_t FindNumber(const BMessage& message, const char* name, type_code type, int32 index,
	Number* value)
{
	const void* data;
	ssize_t size;
	if (status_t status = message.FindData(name, type, index, &data, &size); status != B_OK)
		return status;
	// The size must be checked because AddData can store any number of bytes under a number type:
	// three bytes added as B_INT32_TYPE give B_BAD_VALUE here.
	if (value == nullptr || size != ssize_t(sizeof(Number)))
		return B_BAD_VALUE;
	memcpy(value, data, sizeof(Number));
	return B_OK;
}

}  // namespace

BMessage::BMessage() :
	what(0)
{
}
BMessage::BMessage(uint32 what) :
	what(what)
{
}
// Copies the fields with their bytes, so the copy PostMessage queues does not depend on the
// sender's message.
BMessage::BMessage(const BMessage& other) = default;
BMessage& BMessage::operator=(const BMessage& other) = default;
BMessage::~BMessage() = default;

const BMessage::Field* BMessage::_Find(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

// Adding to a name that exists appends an item: AddInt32 twice with "x" gives indexes 0 and 1. The
// first item fixes the type, and a later one of another type gets B_BAD_TYPE. Null data is
// accepted when size is 0 and makes an empty item.
status_t BMessage::_Add(const char* name, type_code type, const void* data, size_t size)
{
	if (name == nullptr || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	Field* field = const_cast<Field*>(_Find(name));
	if (field == nullptr) {
		fFields.push_back(Field{name, type, {}});
		field = &fFields.back();
	} else if (field->type != type) {
		return B_BAD_TYPE;
	}
	const uint8* bytes = static_cast<const uint8*>(data);
	field->items.emplace_back(bytes, bytes + size);
	return B_OK;
}

status_t BMessage::_FindItem(const char* name, type_code type, int32 index,
	const std::vector<uint8>** item) const
{
	const Field* field = _Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// B_ANY_TYPE matches a field of whatever type.
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	*item = &field->items[size_t(index)];
	return B_OK;
}

status_t BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _Add(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return _Add(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return _Add(name, B_INT64_TYPE, &value, sizeof(value));
}

status_t BMessage::AddString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// The NUL is stored as well, which lets FindString return the bytes directly as a C string.
	return _Add(name, B_STRING_TYPE, value, strlen(value) + 1);
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	if (numBytes < 0)
		return B_BAD_VALUE;
	return _Add(name, type, data, size_t(numBytes));
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	const std::vector<uint8>* item;
	if (status_t status = _FindItem(name, B_BOOL_TYPE, index, &item); status != B_OK)
		return status;
	if (value == nullptr)
		return B_BAD_VALUE;
	*value = !item->empty() && (*item)[0] != 0;
	return B_OK;
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return FindInt32(name, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return FindNumber(*this, name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return FindInt64(name, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return FindNumber(*this, name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindString(const char* name, const char** value) const
{
	return FindString(name, 0, value);
}

// The string belongs to the message: the pointer must not be freed, nor used once the field is
// removed or the message is emptied or destroyed.
status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
	const std::vector<uint8>* item;
	if (status_t status = _FindItem(name, B_STRING_TYPE, index, &item); status != B_OK)
		return status;
	if (value == nullptr)
		return B_BAD_VALUE;
	*value = reinterpret_cast<const char*>(item->data());
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	const std::vector<uint8>* item;
	if (status_t status = _FindItem(name, type, index, &item); status != B_OK)
		return status;
	if (data == nullptr || numBytes == nullptr)
		return B_BAD_VALUE;
	*data = item->data();
	*numBytes = ssize_t(item->size());
	return B_OK;
}

// Either output may be null when it is not wanted. The count is of items under this name, while
// CountNames counts fields.
status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
	const Field* field = _Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != nullptr)
		*type = field->type;
	if (count != nullptr)
		*count = int32(field->items.size());
	return B_OK;
}

int32 BMessage::CountNames() const
{
	return int32(fFields.size());
}

// Names come in the order they were first added. The pointer can go stale when a name is added or
// removed, since the fields may move.
const char* BMessage::NameAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fFields.size())
		return nullptr;
	return fFields[size_t(index)].name.c_str();
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const std::vector<uint8>* item;
	return _FindItem(name, type, index, &item) == B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	const Field* field = _Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// The pointer is turned into an index for erase. Later names move down by one, so a loop over
	// NameAt that removes index 2 must look at 2 again.
	fFields.erase(fFields.begin() + (field - fFields.data()));
	return B_OK;
}

void BMessage::MakeEmpty()
{
	// Leaves what as it is; IsEmpty likewise looks at the fields alone.
	fFields.clear();
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}
