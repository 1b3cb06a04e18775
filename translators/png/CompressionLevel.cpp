/*
 * Holds the current level in one relaxed atomic that translations and the panel share, lets a
 * settings message stand in for it during one call, and describes the setting to a host.
 */
#include "CompressionLevel.h"

#include "TypeConstants.h"

std::atomic<int32> compressionLevel{kDefaultCompression};

int32 LookupCompression(const BMessage* settings)
{
	int32 level = compressionLevel.load(std::memory_order_relaxed);
	if (settings != nullptr)
		settings->FindInt32(kCompressionKey, &level);
	return level;
}

void DescribeCompression(BMessage* message)
{
	message->AddString("settings:keys", kCompressionKey);
	message->AddInt32("compression:type", int32(B_INT32_TYPE));
	// Two values under one name: index 0 is the minimum, index 1 the maximum.
	message->AddInt32("compression:range", kMinCompression);
	message->AddInt32("compression:range", kMaxCompression);
	message->AddInt32("compression:default", kDefaultCompression);
	message->AddString("compression:help",
		"zlib compression level of PNG output, 0 (fastest) to 9 (smallest)");
}
