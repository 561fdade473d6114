// Sizing of the model's large arrays. An array of several megabytes is
// reserved and advised for huge pages before it is first written, where the
// system offers them: the same bytes, with a fraction of the page faults,
// taken on several threads where there are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "model/parallel.h"

#include <sys/mman.h>

// Arrays of at least this many bytes are large.
constexpr size_t mox_large_array_bytes = size_t{4} << 20;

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

// Reserves a large array's room for count values. With several threads,
// its fresh pages are first touched side by side, so that the kernel's
// faulting and zeroing of them is shared out.
template <class T>
void mox_touch_large(std::vector<T>& array, size_t count)
{
    const size_t bytes = count * sizeof(T);
    array.reserve(count);
    char* data = reinterpret_cast<char*>(array.data());
    mox_advise_huge_pages(data, bytes);
    const size_t parts = std::min<size_t>(moxThreadCount(), bytes >> 21);
    if (parts > 1) {
        constexpr size_t page = 4096;
        mox_parallel_for(parts, [&](size_t part) {
            const size_t end = mox_range_begin(bytes, parts, part + 1);
            for (size_t at = mox_range_begin(bytes, parts, part); at < end; at += page)
                std::memset(data + at, 0, 1);
        });
    }
}

// Releases the array's storage and reserves room for count values, a
// large array's pages first touched on every thread.
template <class T>
void mox_reserve_large(std::vector<T>& array, size_t count)
{
    std::vector<T>().swap(array);
    if (count * sizeof(T) >= mox_large_array_bytes)
        mox_touch_large(array, count);
    else
        array.reserve(count);
}

// As array.assign(count, value), releasing the previous storage first; a
// large array's pages are first touched on every thread, then the values
// are written in one pass over memory already in place.
template <class T>
void mox_assign_large(std::vector<T>& array, size_t count, const T& value)
{
    std::vector<T>().swap(array);
    if (count * sizeof(T) >= mox_large_array_bytes)
        mox_touch_large(array, count);
    array.assign(count, value);
}

// Working storage of count values that are all written before any is read:
// not zeroed, so its pages are first touched by the threads that write them.
template <class T>
std::unique_ptr<T[]> mox_scratch_array(size_t count)
{
    std::unique_ptr<T[]> array(new T[count]);
    if (count * sizeof(T) >= mox_large_array_bytes)
        mox_advise_huge_pages(array.get(), count * sizeof(T));
    return array;
}
