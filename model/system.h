// The model library's system calls besides files (model/file.h): how many
// processors it may use, whether threads can be afforded, a hook for the
// child of a fork, and advice on large arrays' pages. One implementation
// file per system (system_posix.cpp, system_windows.cpp, system_web.cpp).
// The program's own platform layer (platform/platform.h) is another thing:
// it sits below the model library and this header is the library's alone.
#pragma once

#include <cstddef>

// The processors this process may run on (a container or taskset may allow
// fewer than the machine has); 0 when the system does not say.
unsigned mox_processors_allowed();

// True while the process's address space is limited: each thread takes
// address space of its own (its stack, and a malloc arena that reserves
// 64 MB), so such a process is worked on by the calling thread alone.
bool mox_address_space_limited();

// Calls handler in the child after every fork (the child has none of the
// parent's other threads).
void mox_on_fork_child(void (*handler)());

// Advises that the whole pages within [data, data + bytes), memory of a
// large array not yet written, be backed by huge pages where the system
// offers them: the same bytes with a fraction of the page faults. A no-op
// where unsupported.
void mox_advise_huge_pages(void* data, size_t bytes);
