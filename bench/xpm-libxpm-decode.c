/* Reads an XPM file with libXpm into an XpmImage and expands it to RGBA,
 * the work a reader of XPM into 32-bit pixels does. Hexadecimal colours and
 * None only (the benchmark inputs use nothing else).
 * usage: xpm-libxpm-decode FILE */
#include <X11/xpm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static unsigned Resolve(const char* value)
{
	unsigned r = 0, g = 0, b = 0;
	if (value == NULL || strcasecmp(value, "None") == 0)
		return 0x00FFFFFFu;
	if (value[0] == '#' && sscanf(value + 1, "%2x%2x%2x", &r, &g, &b) == 3)
		return 0xFF000000u | (r << 16) | (g << 8) | b;
	return 0xFF000000u;
}

int main(int argc, char** argv)
{
	XpmImage image;
	unsigned* table;
	unsigned* pixels;
	unsigned long sum = 0;
	size_t i, count;
	if (argc != 2) {
		fprintf(stderr, "usage: %s FILE\n", argv[0]);
		return 2;
	}
	if (XpmReadFileToXpmImage(argv[1], &image, NULL) != XpmSuccess) {
		fprintf(stderr, "libXpm could not read %s\n", argv[1]);
		return 1;
	}
	table = malloc(sizeof(unsigned) * (image.ncolors ? image.ncolors : 1));
	count = (size_t)image.width * image.height;
	pixels = malloc(sizeof(unsigned) * (count ? count : 1));
	if (table == NULL || pixels == NULL)
		return 1;
	for (i = 0; i < image.ncolors; i++)
		table[i] = Resolve(image.colorTable[i].c_color);
	for (i = 0; i < count; i++)
		pixels[i] = table[image.data[i]];
	for (i = 0; i < count; i += 4099)
		sum += pixels[i];
	printf("%ux%u %u colours (checksum %lx)\n", image.width, image.height, image.ncolors, sum);
	free(pixels);
	free(table);
	XpmFreeXpmImage(&image);
	return 0;
}
