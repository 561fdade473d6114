// The model library's system services on Windows.
#include "model/system.h"

#include <bit>
#include <cstdint>
#include <windows.h>

unsigned mox_processors_allowed()
{
    // The processors of the process's group that it may run on.
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
        return unsigned(std::popcount(uint64_t(process)));
    return 0;
}

// Windows limits no process's address space the way RLIMIT_AS does.
bool mox_address_space_limited() { return false; }

// There is no fork.
void mox_on_fork_child(void (*)()) {}

// Large pages need a privilege that users lack; the pages stay as they are.
void mox_advise_huge_pages(void*, size_t) {}
