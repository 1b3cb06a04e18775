// How the threads of the add-ons' libraries wait for work.
//
// libimagequant runs on OpenMP, whose threads spin by default while they
// wait for the next parallel part: a Best encode on eight threads then
// burns several times the processor time of one thread for little gain in
// wall time. Told to wait passively, they sleep, and the same encode costs
// about what it costs on one thread. OpenMP reads its environment once,
// when it is loaded (the first Best encode), so this is set before
// anything else runs and no thread can read the environment meanwhile.
#ifndef WAITING_THREADS_H
#define WAITING_THREADS_H

// Sets OMP_WAIT_POLICY=PASSIVE unless the user chose a wait policy or a
// spin count (OMP_WAIT_POLICY or GOMP_SPINCOUNT set). Call while the
// process has one thread.
void WaitPassively();

#endif
