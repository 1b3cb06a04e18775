// How a message names a spooling stream (SpoolIO.h) the host writes its
// intermediate data to: "a temporary file in /tmp". The file has no name of
// its own, so its directory is what the user can act on.
#ifndef SPOOL_NAME_H
#define SPOOL_NAME_H

#include <string>

#include "SpoolIO.h"

std::string SpoolName(const BSpoolIO& spool);

#endif
