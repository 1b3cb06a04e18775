/*
 * Manages the colour array behind fColorMap: AllocateColors obtains it, InitCheck tests for it and
 * the destructor frees it.
 */
#include "ColorMapper.h"

#include <new>

ColorMapper::ColorMapper() :
	fColorMap{}
{
	fColorMap.BitsPerPixel = 8;
}

ColorMapper::~ColorMapper()
{
	delete[] fColorMap.Colors;
}

status_t ColorMapper::InitCheck() const
{
	return fColorMap.Colors != nullptr ? B_OK : B_NO_MEMORY;
}

bool ColorMapper::AllocateColors(int32 count)
{
	fColorMap.Colors = new (std::nothrow) GifColorType[size_t(count)]();
	return fColorMap.Colors != nullptr;
}
