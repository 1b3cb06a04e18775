/*
 * Words the phrase from the spool's directory alone.
 */
#include "SpoolName.h"

std::string SpoolName(const BSpoolIO& spool)
{
	return "a temporary file in " + spool.Directory();
}
