// Sizing of the model's large arrays. An array of several megabytes is
// reserved and advised for huge pages before it is first written, where the
// system offers them: the same bytes, with a fraction of the page faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>

// Advises [data, data + bytes) for huge pages; a no-op where unsupported.
inline void mox_advise_huge_pages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = uintptr_t{1} << 21;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// As array.assign(count, value), releasing the previous storage first.
template <class T>
void mox_assign_large(std::vector<T>& array, size_t count, const T& value)
{
    std::vector<T>().swap(array);
    if (count * sizeof(T) >= (size_t{4} << 20)) {
        array.reserve(count);
        mox_advise_huge_pages(array.data(), count * sizeof(T));
    }
    array.assign(count, value);
}
