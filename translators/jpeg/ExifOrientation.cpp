#include "ExifOrientation.h"

#include <cstring>

namespace {

constexpr uint8 kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16 kOrientationTag = 0x0112;
constexpr uint16 kShortType = 3;
constexpr uint16 kLongType = 4;
constexpr uint16 kSignedLongType = 9;

// The TIFF structure after the prefix, in its own byte order.
struct Tiff {
	const uint8* data;
	size_t size;
	bool bigEndian;

	bool Has(size_t offset, size_t length) const
	{
		return offset <= size && length <= size - offset;
	}
	uint16 Short(size_t offset) const
	{
		const uint8* p = data + offset;
		return bigEndian ? uint16(p[0] << 8 | p[1]) : uint16(p[1] << 8 | p[0]);
	}
	uint32 Long(size_t offset) const
	{
		const uint8* p = data + offset;
		return bigEndian ? uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3]
						 : uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
	}
};

}  // namespace

int32 ExifOrientation(const uint8* data, size_t size)
{
	if (data == nullptr || size < sizeof(kExifPrefix) + 8
		|| memcmp(data, kExifPrefix, sizeof(kExifPrefix)) != 0)
		return 0;
	Tiff tiff{data + sizeof(kExifPrefix), size - sizeof(kExifPrefix), false};
	if (memcmp(tiff.data, "II*\0", 4) == 0)
		tiff.bigEndian = false;
	else if (memcmp(tiff.data, "MM\0*", 4) == 0)
		tiff.bigEndian = true;
	else
		return 0;
	uint32 ifd = tiff.Long(4);
	if (!tiff.Has(ifd, 2))
		return 0;
	uint16 count = tiff.Short(ifd);
	for (uint16 i = 0; i < count; i++) {
		size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
		if (!tiff.Has(entry, 12))
			return 0;
		if (tiff.Short(entry) != kOrientationTag)
			continue;
		// The tag is a SHORT; cameras and tools have also been seen to write
		// it as a LONG or SLONG, which other readers take as well.
		uint16 type = tiff.Short(entry + 2);
		if (tiff.Long(entry + 4) != 1)
			return 0;
		uint32 value;
		if (type == kShortType)
			value = tiff.Short(entry + 8);
		else if (type == kLongType || type == kSignedLongType)
			value = tiff.Long(entry + 8);
		else
			return 0;
		return value >= 1 && value <= 8 ? int32(value) : 0;
	}
	return 0;
}
