// The model library's system services on POSIX systems (Linux first).
#include "model/system.h"

#include <cstdint>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>

unsigned mox_processors_allowed()
{
#ifdef CPU_COUNT
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return 0;
}

bool mox_address_space_limited()
{
    struct rlimit limit;
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

void mox_on_fork_child(void (*handler)())
{
    pthread_atfork(nullptr, nullptr, handler);
}

// Whole pages of `size` bytes within [data, data + bytes), or false.
static bool whole_pages(void* data, size_t bytes, uintptr_t size, uintptr_t* begin, uintptr_t* end)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(data);
    *begin = (first + size - 1) & ~(size - 1);
    *end = (first + bytes) & ~(size - 1);
    return *end > *begin;
}

void mox_advise_huge_pages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    uintptr_t begin, end;
    constexpr uintptr_t huge_page_bytes = uintptr_t{1} << 21;  // x86-64's and ARM64's usual size
    if (whole_pages(data, bytes, huge_page_bytes, &begin, &end))
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
