// 256 grey levels. Index 128 is the transparent index: an opaque colour whose
// grey level would be 128 gets 127 instead.
#ifndef GREY_MAPPER_H
#define GREY_MAPPER_H

#include "ColorMapper.h"

class GreyMapper : public ColorMapper {
public:
	GreyMapper();

	// truncate(((0.11 blue + 0.59 green) + 0.30 red) + 0.5) in double
	// precision, in exactly this order; 128 becomes 127.
	uint8 MapColor(uint8 red, uint8 green, uint8 blue) const override;
};

#endif
