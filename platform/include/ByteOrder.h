// Byte-order helpers. The host is little-endian; on-stream fields are big-endian.
#ifndef _BYTE_ORDER_H
#define _BYTE_ORDER_H

#include <bit>
#include <cstring>

#include "SupportDefs.h"

static_assert(std::endian::native == std::endian::little,
	"the platform stand-in assumes a little-endian host");

inline uint32 __swap_int32(uint32 value)
{
	return __builtin_bswap32(value);
}

inline uint16 __swap_int16(uint16 value)
{
	return __builtin_bswap16(value);
}

inline float __swap_float(float value)
{
	return std::bit_cast<float>(__swap_int32(std::bit_cast<uint32>(value)));
}

// Stored fields: loads and stores of 32-bit values at any byte address,
// converted from and to the stream's byte order.
inline uint32 LoadBigEndianInt32(const void* bytes)
{
	uint32 value;
	memcpy(&value, bytes, 4);
	return __swap_int32(value);
}

inline void StoreBigEndianInt32(void* bytes, uint32 value)
{
	value = __swap_int32(value);
	memcpy(bytes, &value, 4);
}

inline uint32 LoadLittleEndianInt32(const void* bytes)
{
	uint32 value;
	memcpy(&value, bytes, 4);
	return value;
}

inline void StoreLittleEndianInt32(void* bytes, uint32 value)
{
	memcpy(bytes, &value, 4);
}

// An IEEE 754 single stored as its 32-bit pattern, big-endian.
inline float LoadBigEndianFloat(const void* bytes)
{
	return std::bit_cast<float>(LoadBigEndianInt32(bytes));
}

inline void StoreBigEndianFloat(void* bytes, float value)
{
	StoreBigEndianInt32(bytes, std::bit_cast<uint32>(value));
}

#define B_HOST_TO_BENDIAN_INT32(x) __swap_int32(x)
#define B_BENDIAN_TO_HOST_INT32(x) __swap_int32(x)
#define B_HOST_TO_LENDIAN_INT32(x) (uint32)(x)
#define B_LENDIAN_TO_HOST_INT32(x) (uint32)(x)
#define B_HOST_TO_BENDIAN_FLOAT(x) __swap_float(x)
#define B_BENDIAN_TO_HOST_FLOAT(x) __swap_float(x)

#endif
