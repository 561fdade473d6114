// Work split over threads inside the model library. A call runs its tasks on
// up to moxThreadCount() threads, the calling thread among them, and returns
// when all are done; with one task, or one thread, it runs them alone. The
// other threads are helpers of a pool started when a call first needs them
// and kept, asleep, between calls; a call on fewer threads than there are
// helpers wakes only the first ones it takes. An exception thrown by a task
// (MoxFailure, std::bad_alloc, ...) is carried back and rethrown in the
// calling thread once every task has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Threads the library uses at most; 0 (the default) means one per core, up
// to mox_max_threads. Benchmarks and tests set it.
extern unsigned moxThreads;
constexpr unsigned mox_max_threads = 32;

// The number of threads a call may use now: at least 1; 1 while the
// process's address space is limited (RLIMIT_AS).
unsigned moxThreadCount();

// Runs task(i) for every i in [0, count), in no particular order, on up to
// moxThreadCount() threads. Rethrows the exception of the lowest i that threw.
void mox_parallel_for(size_t count, const std::function<void(size_t)>& task);

// Elements per range, at least, in which a preparation step is split: the
// sample models and other small models are prepared in the calling thread
// alone. Tests lower it to split small models.
extern size_t moxRangeMinElements;

// How many contiguous ranges [0, count) is split into: one per
// moxRangeMinElements elements, at most four per thread, at least 1; 1
// when one thread is all there is.
size_t mox_range_count(size_t count);

// Range r of `ranges` equal parts of [0, count): [begin(r), begin(r + 1)).
inline size_t mox_range_begin(size_t count, size_t ranges, size_t r)
{
    return static_cast<size_t>(static_cast<unsigned __int128>(count) * r / ranges);
}

// Runs task(r, begin, end) for each range r of `ranges` equal parts of
// [0, count); one range runs in the calling thread.
void mox_parallel_ranges(size_t count, size_t ranges, const std::function<void(size_t, size_t, size_t)>& task);
