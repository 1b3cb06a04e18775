/*
 * Defaults OpenMP waiting to passive unless either variable exists, even empty.
 */
#include "WaitingThreads.h"

#include <cstdlib>

void WaitPassively()
{
	if (getenv("OMP_WAIT_POLICY") != nullptr || getenv("GOMP_SPINCOUNT") != nullptr)
		return;
	setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
}
