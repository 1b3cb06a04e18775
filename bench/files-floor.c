/* What the file system itself allows: COUNT files of BYTES bytes each
 * created in DIRECTORY by THREADS threads, each written unnamed and linked
 * in (as transkit convert writes its outputs), without any image work.
 * Prints the wall time in seconds.
 *
 *   files-floor DIRECTORY COUNT THREADS BYTES
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char* sDirectory;
static long sCount;
static long sThreads;
static size_t sBytes;

static void* CreateShare(void* argument)
{
	long first = (long)argument;
	char* bytes = calloc(1, sBytes + 1);
	char name[4096];
	char self[64];
	for (long i = first; bytes != NULL && i < sCount; i += sThreads) {
		snprintf(name, sizeof(name), "%s/f%07ld.png", sDirectory, i);
		int fd = open(sDirectory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
		if (fd < 0) {
			perror(sDirectory);
			exit(1);
		}
		if (pwrite(fd, bytes, sBytes, 0) != (ssize_t)sBytes)
			perror(name);
		snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
		if (linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) != 0)
			perror(name);
		close(fd);
	}
	free(bytes);
	return NULL;
}

int main(int argc, char** argv)
{
	if (argc != 5)
		return 2;
	sDirectory = argv[1];
	sCount = atol(argv[2]);
	sThreads = atol(argv[3]);
	sBytes = (size_t)atol(argv[4]);
	if (sThreads < 1 || sThreads > 256)
		return 2;
	pthread_t threads[256];
	struct timespec start, end;
	clock_gettime(CLOCK_MONOTONIC, &start);
	for (long t = 0; t < sThreads; t++)
		pthread_create(&threads[t], NULL, CreateShare, (void*)t);
	for (long t = 0; t < sThreads; t++)
		pthread_join(threads[t], NULL);
	clock_gettime(CLOCK_MONOTONIC, &end);
	printf("%.3f\n", (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
	return 0;
}
