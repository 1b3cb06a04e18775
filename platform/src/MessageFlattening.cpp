// BMessage as bytes and back: how a settings message crosses to an add-on
// that runs in another process.
#include <cstring>

#include "Message.h"

namespace {

// Most fields, items of a field and bytes of a name a flattened message may
// say it holds; the bytes left bound the item sizes.
constexpr uint32 kMaxCount = 1 << 20;
constexpr uint32 kMaxNameLength = 4096;

void PutWord(std::string* out, uint32 value)
{
	out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Reads the bytes that flattened data holds, never past their end.
class Cursor {
public:
	Cursor(const void* data, size_t size) :
		fData(static_cast<const char*>(data)),
		fLeft(data != nullptr ? size : 0)
	{
	}

	bool Word(uint32* value)
	{
		if (fLeft < sizeof(*value))
			return false;
		memcpy(value, fData, sizeof(*value));
		Skip(sizeof(*value));
		return true;
	}

	bool Bytes(uint32 size, const char** bytes)
	{
		if (fLeft < size)
			return false;
		*bytes = fData;
		Skip(size);
		return true;
	}

	bool AtEnd() const { return fLeft == 0; }

private:
	void Skip(size_t size)
	{
		fData += size;
		fLeft -= size;
	}

	const char* fData;
	size_t fLeft;
};

}  // namespace

status_t BMessage::Flatten(std::string* out) const
{
	if (out == nullptr)
		return B_BAD_VALUE;
	out->clear();
	PutWord(out, what);
	PutWord(out, uint32(fFields.size()));
	for (const Field& field : fFields) {
		PutWord(out, uint32(field.name.size()));
		out->append(field.name);
		PutWord(out, field.type);
		PutWord(out, uint32(field.items.size()));
		for (const std::vector<uint8>& item : field.items) {
			PutWord(out, uint32(item.size()));
			out->append(reinterpret_cast<const char*>(item.data()), item.size());
		}
	}
	return B_OK;
}

status_t BMessage::Unflatten(const void* data, size_t size)
{
	Cursor cursor(data, size);
	uint32 newWhat = 0;
	uint32 fieldCount = 0;
	if (!cursor.Word(&newWhat) || !cursor.Word(&fieldCount) || fieldCount > kMaxCount)
		return B_BAD_VALUE;
	std::vector<Field> fields;
	for (uint32 i = 0; i < fieldCount; i++) {
		uint32 nameLength = 0;
		const char* name = nullptr;
		uint32 type = 0;
		uint32 itemCount = 0;
		if (!cursor.Word(&nameLength) || nameLength == 0 || nameLength > kMaxNameLength
			|| !cursor.Bytes(nameLength, &name) || memchr(name, '\0', nameLength) != nullptr
			|| !cursor.Word(&type) || !cursor.Word(&itemCount) || itemCount == 0
			|| itemCount > kMaxCount)
			return B_BAD_VALUE;
		Field field{std::string(name, nameLength), type, {}};
		for (const Field& other : fields) {
			if (other.name == field.name)
				return B_BAD_VALUE;
		}
		for (uint32 j = 0; j < itemCount; j++) {
			uint32 itemSize = 0;
			const char* bytes = nullptr;
			// A string is read back with strlen: it must end in its NUL.
			if (!cursor.Word(&itemSize) || !cursor.Bytes(itemSize, &bytes)
				|| (type == B_STRING_TYPE
					&& (itemSize == 0 || memchr(bytes, '\0', itemSize) == nullptr)))
				return B_BAD_VALUE;
			field.items.emplace_back(bytes, bytes + itemSize);
		}
		fields.push_back(std::move(field));
	}
	if (!cursor.AtEnd())
		return B_BAD_VALUE;
	what = newWhat;
	fFields = std::move(fields);
	return B_OK;
}
