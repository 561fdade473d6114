// Threads for the model library: started per call, joined before it returns.
#include "model/parallel.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

unsigned moxThreads = 0;

unsigned moxThreadCount()
{
    unsigned n = moxThreads;
    if (n == 0)
        n = std::thread::hardware_concurrency();
    if (n == 0)
        n = 1;
    return n < mox_max_threads ? n : mox_max_threads;
}

void mox_parallel_for(size_t count, const std::function<void(size_t)>& task)
{
    if (count == 0)
        return;
    size_t threads = moxThreadCount();
    if (threads > count)
        threads = count;
    std::vector<std::exception_ptr> failures(count);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                task(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

size_t moxRangeMinElements = 32768;

size_t mox_range_count(size_t count)
{
    // Up to four ranges per thread, taken as threads come free, so that a
    // core busy with other work holds up only its share.
    const size_t threads = moxThreadCount();
    if (threads == 1)
        return 1;
    size_t ranges = count / (moxRangeMinElements > 0 ? moxRangeMinElements : 1);
    if (ranges > 4 * threads)
        ranges = 4 * threads;
    return ranges > 0 ? ranges : 1;
}

void mox_parallel_ranges(size_t count, size_t ranges, const std::function<void(size_t, size_t, size_t)>& task)
{
    if (ranges <= 1) {
        task(0, 0, count);
        return;
    }
    mox_parallel_for(ranges, [&](size_t r) {
        task(r, mox_range_begin(count, ranges, r), mox_range_begin(count, ranges, r + 1));
    });
}
