// giflib alone: DGifOpenFileName, DGifSlurp and DGifCloseFile on one file,
// the baseline the add-on's decoding is measured against.
//
// usage: gif_slurp_bench FILE
// Prints the pixels decoded and the seconds the three calls took.
#include <chrono>
#include <cstdio>
#include <gif_lib.h>

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: gif_slurp_bench FILE\n");
		return 2;
	}
	auto start = std::chrono::steady_clock::now();
	int error = 0;
	GifFileType* gif = DGifOpenFileName(argv[1], &error);
	if (gif == nullptr) {
		fprintf(stderr, "gif_slurp_bench: cannot open %s: error %d\n", argv[1], error);
		return 1;
	}
	if (DGifSlurp(gif) != GIF_OK) {
		fprintf(stderr, "gif_slurp_bench: DGifSlurp failed: error %d\n", gif->Error);
		DGifCloseFile(gif, &error);
		return 1;
	}
	long long pixels = 0;
	for (int i = 0; i < gif->ImageCount; i++)
		pixels += (long long)gif->SavedImages[i].ImageDesc.Width
			* gif->SavedImages[i].ImageDesc.Height;
	DGifCloseFile(gif, &error);
	double seconds
		= std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	printf("%lld pixels in %.4f s\n", pixels, seconds);
	return 0;
}
