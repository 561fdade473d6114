// The model library's system calls in the browser: a page without
// cross-origin isolation has no threads, so the library works on the
// calling thread alone; pages are the browser's to manage.
#include "model/system.h"

unsigned mox_processors_allowed()
{
    return 1;
}

bool mox_address_space_limited()
{
    return false;
}

void mox_on_fork_child(void (*)()) {}

void mox_advise_huge_pages(void*, size_t) {}
