/* What the machine itself allows: PROCESSES processes each running the same
 * fixed arithmetic loop at once, no memory or file work. Prints the wall
 * time in seconds; against PROCESSES = 1 it gives the speed-up any
 * perfectly parallel job could have on these cores.
 *
 *   cpu-ceiling PROCESSES
 */
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static void Spin(void)
{
	volatile unsigned long sum = 0;
	for (unsigned long i = 0; i < 1000000000UL; i++)
		sum += i * i;
}

int main(int argc, char** argv)
{
	int processes = argc > 1 ? atoi(argv[1]) : 1;
	if (processes < 1 || processes > 1024)
		return 2;
	struct timespec start, end;
	clock_gettime(CLOCK_MONOTONIC, &start);
	for (int p = 0; p < processes; p++) {
		pid_t child = fork();
		if (child == 0) {
			Spin();
			_exit(0);
		}
		if (child < 0)
			return 1;
	}
	while (wait(NULL) > 0) {
	}
	clock_gettime(CLOCK_MONOTONIC, &end);
	printf("%.3f\n", (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
	return 0;
}
