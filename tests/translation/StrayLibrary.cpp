// A shared library that is no translator (a stray libz.so in an add-on
// directory) and notes in the file named by TRANSKIT_TEST_MARKER that its
// start-up code ran.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void NoteLoad()
{
	if (const char* marker = getenv("TRANSKIT_TEST_MARKER"); marker != nullptr) {
		if (FILE* file = fopen(marker, "w"); file != nullptr)
			fclose(file);
	}
}
