/* A SIDE x SIDE B_RGBA32 bitmap stream of distinct pixel values for the XPM
 * writer's colour collection: "crowd" picks values that all fall into the
 * first 256 slots of a half-full hash table hashed by the golden-ratio
 * multiplier (slot = bits 29 and up of value x multiplier), "random" spreads
 * them. usage: xpm-crowding-bits SIDE crowd|random > OUT */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void Big(unsigned char* p, uint32_t v)
{
	p[0] = v >> 24;
	p[1] = v >> 16;
	p[2] = v >> 8;
	p[3] = v;
}

static uint32_t FloatBits(float f)
{
	uint32_t bits;
	memcpy(&bits, &f, 4);
	return bits;
}

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s SIDE crowd|random > OUT\n", argv[0]);
		return 2;
	}
	uint32_t side = (uint32_t)atoi(argv[1]);
	int crowd = strcmp(argv[2], "crowd") == 0;
	uint64_t count = (uint64_t)side * side;
	uint64_t slots = 1024;
	while (count * 2 > slots)
		slots *= 2;
	unsigned char header[32];
	Big(header, 0x62697473);
	Big(header + 4, FloatBits(0));
	Big(header + 8, FloatBits(0));
	Big(header + 12, FloatBits((float)side - 1));
	Big(header + 16, FloatBits((float)side - 1));
	Big(header + 20, 4 * side);
	Big(header + 24, 0x2008);
	Big(header + 28, (uint32_t)(4 * count));
	fwrite(header, 1, sizeof(header), stdout);
	uint64_t v = 0;
	for (uint64_t found = 0; found < count; v++) {
		uint32_t value = (uint32_t)v;
		if (crowd) {
			if (((v * 0x9E3779B97F4A7C15ull) >> 29 & (slots - 1)) >= 256)
				continue;
		} else {
			value = (uint32_t)(v * 2654435761u);
		}
		fwrite(&value, 4, 1, stdout);
		found++;
	}
	return 0;
}
