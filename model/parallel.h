// Work split over threads inside the model library. A step runs its tasks
// on up to moxThreadCount() threads: the calling thread and helpers of a
// pool that are started when a step first needs them and then kept, asleep
// between steps. Tasks are handed out in order from one atomic index. What
// the tasks write with moxMessage is printed by the calling thread in task
// order, up to the lowest task that threw; that exception is then rethrown.
// One task, or one thread, runs in the calling thread through the same code.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

// The library's tunables, in one record: benchmarks and tests set them.
struct MoxTunables {
    unsigned threads = 0;          // threads at most; 0: one per processor the process may run on
    size_t chunk_bytes = 0;        // a large file's chunks hold at least this many bytes; 0: chosen
                                   // from the file's size and the thread count (tests set 1: a chunk
                                   // starts at every line where one may)
    size_t range_elements = 32768; // a preparation step's ranges hold at least this many elements, so
                                   // that small models are prepared in the calling thread alone
};
extern MoxTunables moxTunables;

// Keeps the tunables as they are when it is made and puts them back when it
// goes: a test or benchmark sets what it needs in between.
struct MoxTunablesGuard {
    MoxTunables saved = moxTunables;
    MoxTunablesGuard() = default;
    MoxTunablesGuard(const MoxTunablesGuard&) = delete;
    MoxTunablesGuard& operator=(const MoxTunablesGuard&) = delete;
    ~MoxTunablesGuard() { moxTunables = saved; }
};

constexpr unsigned mox_max_threads = 32;

// The number of threads a step may use now: at least 1; 1 while the
// process's address space is limited.
unsigned moxThreadCount();

// Runs task(i) for every i in [0, count).
void mox_parallel_for(size_t count, const std::function<void(size_t)>& task);

// Waits, watching, until value holds at least at_least: for another task
// of the same step, which is running, to get there.
void mox_wait_until(const std::atomic<size_t>& value, size_t at_least);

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
