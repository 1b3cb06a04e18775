// The maker's notice both add-ons show after their version line.
#ifndef ADD_ON_NOTICE_H
#define ADD_ON_NOTICE_H

#define ADD_ON_MAKERS_NOTICE "Copyright 2026 the transkit authors. Free to use, change and share."

#endif
