#pragma once

#include <ctime>

/** CPU time used so far by the calling thread, in seconds: it leaves out the moments the
    system gave the core to other work. */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}
