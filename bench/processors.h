// Confining a bench process to some of its processors, before the model
// library first counts them: the library then takes one thread per processor
// kept, whatever its own setting is called in this revision or another.
#pragma once

#include <sched.h>

// Keeps the first n processors of those the process may run on; false when
// n is 0 or the system will not.
inline bool limit_processors(unsigned n)
{
    cpu_set_t allowed, kept;
    if (n == 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    CPU_ZERO(&kept);
    unsigned taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    return sched_setaffinity(0, sizeof kept, &kept) == 0;
}
