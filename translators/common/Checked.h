// Checked arithmetic: every buffer size is computed through these helpers.
#ifndef CHECKED_H
#define CHECKED_H

#include <cstdint>
#include <limits>
#include <type_traits>

// Stores a * b into *result and returns true when the product fits in T;
// otherwise returns false and leaves *result untouched.
template<typename T>
[[nodiscard]] constexpr bool CheckedMul(T a, T b, T* result)
{
	static_assert(std::is_unsigned_v<T>, "sizes are unsigned");
	T product;
	if (__builtin_mul_overflow(a, b, &product))
		return false;
	*result = product;
	return true;
}

template<typename T>
[[nodiscard]] constexpr bool CheckedAdd(T a, T b, T* result)
{
	static_assert(std::is_unsigned_v<T>, "sizes are unsigned");
	T sum;
	if (__builtin_add_overflow(a, b, &sum))
		return false;
	*result = sum;
	return true;
}

// a * b * c, all or nothing.
template<typename T>
[[nodiscard]] constexpr bool CheckedMul(T a, T b, T c, T* result)
{
	T partial;
	return CheckedMul(a, b, &partial) && CheckedMul(partial, c, result);
}

#endif
