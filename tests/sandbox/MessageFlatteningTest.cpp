// A settings message crosses to a worker as bytes and comes back as bytes
// the worker wrote: what it holds survives, and damaged bytes are refused
// with the message left as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "Message.h"

namespace {

BMessage Sample()
{
	BMessage message('abcd');
	message.AddBool("dither", true);
	message.AddInt32("palette", 4);
	message.AddInt32("palette", -7);
	message.AddInt64("limits:max-pixels", int64(1) << 40);
	message.AddString("problem:text", "words");
	message.AddData("raw", 'RAWD', "\0\1\2", 3);
	return message;
}

std::string Flat(const BMessage& message)
{
	std::string bytes;
	EXPECT_EQ(message.Flatten(&bytes), B_OK);
	return bytes;
}

}  // namespace

TEST(MessageFlattening, EveryFieldAndItemComesBack)
{
	std::string bytes = Flat(Sample());
	BMessage back;
	ASSERT_EQ(back.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(back.what, uint32('abcd'));
	ASSERT_EQ(back.CountNames(), 5);
	EXPECT_STREQ(back.NameAt(2), "limits:max-pixels");
	bool dither = false;
	int32 second = 0;
	int64 pixels = 0;
	const char* words = nullptr;
	const void* raw = nullptr;
	ssize_t rawSize = 0;
	EXPECT_EQ(back.FindBool("dither", &dither), B_OK);
	EXPECT_TRUE(dither);
	EXPECT_EQ(back.FindInt32("palette", 1, &second), B_OK);
	EXPECT_EQ(second, -7);
	EXPECT_EQ(back.FindInt64("limits:max-pixels", &pixels), B_OK);
	EXPECT_EQ(pixels, int64(1) << 40);
	EXPECT_EQ(back.FindString("problem:text", &words), B_OK);
	EXPECT_STREQ(words, "words");
	ASSERT_EQ(back.FindData("raw", 'RAWD', &raw, &rawSize), B_OK);
	ASSERT_EQ(rawSize, 3);
	EXPECT_EQ(memcmp(raw, "\0\1\2", 3), 0);
	// And the same bytes again.
	EXPECT_EQ(Flat(back), bytes);
}

TEST(MessageFlattening, DamagedBytesAreRefusedAndLeaveTheMessage)
{
	std::string good = Flat(Sample());
	// Offsets into the sample's bytes: what, count, then the first field
	// ("dither": name length at 8, name at 12, type at 18, items at 22).
	auto patched = [&](size_t at, uint32 value) {
		std::string bytes = good;
		memcpy(&bytes[at], &value, sizeof(value));
		return bytes;
	};
	std::string unterminated = Flat([] {
		BMessage message;
		message.AddString("s", "x");
		return message;
	}());
	unterminated.back() = 'y';  // the string's NUL
	const struct {
		const char* what;
		std::string bytes;
	} cases[] = {
		{"empty", ""},
		{"cut in the header", good.substr(0, 6)},
		{"cut in a field", good.substr(0, good.size() / 2)},
		{"a byte too many", good + "x"},
		{"a field count past the fields", patched(4, 6)},
		{"a huge field count", patched(4, 0xFFFFFFFF)},
		{"a name longer than the bytes", patched(8, 0x7FFFFFFF)},
		{"an empty name", patched(8, 0)},
		{"no items", patched(22, 0)},
		{"a string without its NUL", unterminated},
	};
	for (const auto& one : cases) {
		BMessage message(7);
		message.AddInt32("kept", 1);
		EXPECT_EQ(message.Unflatten(one.bytes.data(), one.bytes.size()), B_BAD_VALUE) << one.what;
		EXPECT_EQ(message.what, 7u) << one.what;
		EXPECT_EQ(message.CountNames(), 1) << one.what;
	}
}

TEST(MessageFlattening, TwoFieldsOfOneNameAreRefused)
{
	BMessage one;
	one.AddInt32("a", 1);
	std::string field = Flat(one).substr(8);
	std::string bytes = Flat(one).substr(0, 4);
	uint32 two = 2;
	bytes.append(reinterpret_cast<const char*>(&two), 4);
	bytes += field + field;
	BMessage message;
	EXPECT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_BAD_VALUE);
}
