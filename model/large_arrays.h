// The model's large arrays. An array of a megabyte or more is advised for
// huge pages before it is first written, where the system offers them, and
// its fresh pages are faulted in side by side on several threads, so that
// the kernel's zeroing of them is shared out. Its values (zeros, as a
// vector is sized) are written in one pass, which one thread must do:
// behind the faulting, or by the first task of the step that then fills
// the array (mox_grow), so that the other threads do not wait it out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "model/parallel.h"
#include "model/platform.h"

// Arrays of at least this many bytes are large.
constexpr size_t mox_large_array_bytes = size_t{1} << 20;

// Arrays of less than this many bytes in all are not worth a thread.
constexpr size_t mox_threaded_array_bytes = size_t{4} << 20;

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

// Writes the arrays whose rooms these are, write(r) writing array r (or
// nothing, for an array left to mox_grow), while their pages are faulted
// in side by side. The first array is written from its start at once,
// while the other threads fault in the rooms' pages part by part, in
// order, ahead of it; once all parts are taken, each other array is written
// on a thread of its own. Rooms of less than mox_threaded_array_bytes in
// all are written in the calling thread.
template <class Write>
void mox_write_rooms(const MoxRoom* rooms, size_t count, const Write& write)
{
    size_t total = 0;
    for (size_t r = 0; r < count; ++r)
        total += rooms[r].bytes;
    if (total < mox_threaded_array_bytes) {
        for (size_t r = 0; r < count; ++r)
            write(r);
        return;
    }
    const size_t parts = total >> 21;  // of 2 MiB or a little more
    mox_parallel_for(count + parts, [&](size_t task) {
        if (task == 0 || task > parts) {
            write(task == 0 ? 0 : task - parts);
            return;
        }
        // Part task - 1 of the rooms laid end to end.
        size_t from = mox_range_begin(total, parts, task - 1), to = mox_range_begin(total, parts, task);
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

// Reserves room for count values, as mox_reserve_large, and faults its
// pages in side by side when it takes mox_threaded_array_bytes or more
// (a smaller room's pages come in as mox_grow writes them), leaving the
// values to mox_grow.
template <class T>
void mox_reserve_faulted(std::vector<T>& array, size_t count)
{
    const MoxRoom room = mox_reserve_large(array, count);
    mox_write_rooms(&room, 1, [](size_t) {});
}

// Gives array, whose room mox_reserve_large made, its count values (zero)
// inside a step that then writes them: the step's first task calls this,
// and grows the array a megabyte at a time, in order, saying in grown how
// far it has got; every task waits (mox_wait_until) only for the part it
// writes. So writing a large array's zeros, which one thread must do, is
// not a step of its own that the other threads wait out. The storage does
// not move: tasks write through its address, taken before the step.
template <class T>
void mox_grow(std::vector<T>& array, size_t count, std::atomic<size_t>* grown)
{
    const size_t part = std::max<size_t>(mox_large_array_bytes / sizeof(T), 1);
    for (size_t size = array.size(); size < count;) {
        size = std::min(count, size + part);
        array.resize(size);
        grown->store(size, std::memory_order_release);
    }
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
