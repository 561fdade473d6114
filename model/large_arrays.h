// Sizing the model's arrays, internal to the model library. An array is
// given its exact size once, with no value written into its elements
// (MoxArray in model/mox.h): the step that then fills it writes each element
// once, in the task that owns it, so that the kernel's zeroing of fresh
// pages is shared out among the threads that touch them first.
#pragma once

#include <cstddef>
#include <memory>

#include "model/mox.h"
#include "model/system.h"

// Arrays of at least this many bytes are advised for huge pages: the same
// bytes with a fraction of the page faults. Below it an array lies in the
// C library's heap, whose pages are not the array's alone to advise.
constexpr size_t mox_large_array_bytes = size_t{1} << 20;

// Releases the array's storage and gives it count elements that hold no
// value yet, every one of which the caller then writes.
template <class T>
void mox_size_unwritten(MoxArray<T>& array, size_t count)
{
    MoxArray<T>().swap(array);
    array.resize(count);  // allocates exactly count elements and writes none
    if (count * sizeof(T) >= mox_large_array_bytes)
        mox_advise_huge_pages(array.data(), count * sizeof(T));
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
