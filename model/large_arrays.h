// The model's large arrays. An array of a megabyte or more is advised for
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
constexpr size_t mox_large_array_bytes = size_t{1} << 20;

// The room an array's values are to take: its storage, not yet written.
struct MoxRoom {
    char* data = nullptr;
    size_t bytes = 0;
};

// Releases the array's storage and reserves room for count values; a
// large array's room is advised for huge pages and given back to be
// faulted in (a small one's is given back empty).
template <class T>
MoxRoom mox_reserve_large(std::vector<T>& array, size_t count)
{
    std::vector<T>().swap(array);
    array.reserve(count);
    const size_t bytes = count * sizeof(T);
    if (bytes < mox_large_array_bytes)
        return MoxRoom{};
    char* storage = reinterpret_cast<char*>(array.data());
    mox_advise_huge_pages(storage, bytes);
    return MoxRoom{storage, bytes};
}

// Faults in the pages of the rooms side by side, each thread a share of all of them.
inline void mox_fault_in(const MoxRoom* rooms, size_t count)
{
    size_t total = 0;
    for (size_t r = 0; r < count; ++r)
        total += rooms[r].bytes;
    const size_t parts = std::min<size_t>(moxThreadCount(), total >> 21);
    mox_parallel_for(parts, [&](size_t part) {
        // The part's share of the rooms laid end to end.
        size_t from = mox_range_begin(total, parts, part), to = mox_range_begin(total, parts, part + 1);
        for (size_t r = 0, offset = 0; r < count && from < to; offset += rooms[r].bytes, ++r) {
            const size_t room_end = offset + rooms[r].bytes;
            if (from >= room_end)
                continue;
            const size_t end = std::min(to, room_end);
            mox_fault_in_pages(rooms[r].data + (from - offset), end - from);
            from = end;
        }
    });
}

// As array.assign(count, value), releasing the previous storage first.
template <class T>
void mox_assign_large(std::vector<T>& array, size_t count, const T& value)
{
    const MoxRoom room = mox_reserve_large(array, count);
    mox_fault_in(&room, 1);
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
