// Makes a chosen nothrow allocation of the calling thread fail, to drive the
// add-on's out-of-memory paths. The add-on gets all its memory that may fail
// through new (std::nothrow).
#ifndef NO_MEMORY_H
#define NO_MEMORY_H

// From now on the n-th nothrow allocation (counted from 1) returns null;
// 0 stops failing. Resets the count.
void FailNothrowAllocation(int n);

// Nothrow allocations seen since the last FailNothrowAllocation.
int NothrowAllocationCount();

#endif
