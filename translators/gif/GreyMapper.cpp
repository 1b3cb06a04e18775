#include "GreyMapper.h"

// The grey level must come out of the double expression exactly as written:
// a fused multiply-add (which compilers may form on machines that have one)
// rounds differently.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

GreyMapper::GreyMapper()
{
	fTransparentIndex = 128;
	fColorMap.ColorCount = kColorMapEntries;
	if (!AllocateColors(kColorMapEntries))
		return;
	for (int32 i = 0; i < kColorMapEntries; i++)
		fColorMap.Colors[i] = GifColorType{uint8(i), uint8(i), uint8(i)};
}

uint8 GreyMapper::MapColor(uint8 red, uint8 green, uint8 blue) const
{
	// The sum is formed blue first: red first rounds some colours differently,
	// (1, 40, 60) among them.
	double luma = ((0.11 * blue + 0.59 * green) + 0.30 * red) + 0.5;
	int32 level = int32(luma);
	return level == 128 ? 127 : uint8(level);
}
