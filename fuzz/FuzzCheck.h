// How a fuzz target reports a broken invariant.
#ifndef FUZZ_CHECK_H
#define FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

// A broken invariant. Fuzzing aborts, so libFuzzer keeps the input; the
// corpus replay tests put their own handler here and report a failure.
inline void AbortOnFuzzFailure(const char* what)
{
	fprintf(stderr, "fuzz invariant broken: %s\n", what);
	abort();
}
inline void (*gFuzzFailure)(const char* what) = &AbortOnFuzzFailure;

// Reports what when ok is false; returns ok.
inline bool FuzzCheck(bool ok, const char* what)
{
	if (!ok)
		gFuzzFailure(what);
	return ok;
}

#endif
