// The model's large arrays. An array of several megabytes is advised for
// huge pages before it is first written, where the system offers them, and
// its fresh pages are faulted in side by side on several threads, so that
// the kernel's zeroing of them is shared out; then its values are written in
// one pass over memory already in place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "model/parallel.h"
#include "model/platform.h"

// Arrays of at least this many bytes are large.
constexpr size_t mox_large_array_bytes = size_t{4} << 20;

// As array.assign(count, value), releasing the previous storage first.
template <class T>
void mox_assign_large(std::vector<T>& array, size_t count, const T& value)
{
    std::vector<T>().swap(array);
    const size_t bytes = count * sizeof(T);
    if (bytes >= mox_large_array_bytes) {
        array.reserve(count);
        char* storage = reinterpret_cast<char*>(array.data());
        mox_advise_huge_pages(storage, bytes);
        const size_t parts = std::min<size_t>(moxThreadCount(), bytes >> 21);
        mox_parallel_for(parts, [&](size_t part) {
            const size_t begin = mox_range_begin(bytes, parts, part);
            mox_fault_in_pages(storage + begin, mox_range_begin(bytes, parts, part + 1) - begin);
        });
    }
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
