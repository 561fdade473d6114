// Work split over threads, internal to the model library. A step runs its
// tasks on up to moxThreadCount() threads (model/mox.h): the calling thread
// and helpers of a pool that are started when a step first needs them and
// then kept, asleep between steps. Tasks are handed out in order from one
// atomic index. What the tasks write with mox_message is printed by the
// calling thread in task order, up to the lowest task that threw; that
// exception is then rethrown. One task, or one thread, runs in the calling
// thread through the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "model/mox.h"

// Runs task(i) for every i in [0, count).
void mox_parallel_for(size_t count, const std::function<void(size_t)>& task);

// How many contiguous ranges [0, count) is split into: one per
// range_elements elements, at most four per thread, at least 1.
size_t mox_range_count(size_t count);

// Range r of `ranges` equal parts of [0, count): [begin(r), begin(r + 1)).
inline size_t mox_range_begin(size_t count, size_t ranges, size_t r)
{
    return static_cast<size_t>(static_cast<unsigned __int128>(count) * r / ranges);
}

// Runs task(r, begin, end) for each range r of mox_range_count(count)
// equal parts of [0, count); gives the number of ranges.
size_t mox_parallel_ranges(size_t count, const std::function<void(size_t, size_t, size_t)>& task);
