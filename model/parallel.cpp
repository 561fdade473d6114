// Threads for the model library: a pool of helper threads, started when a
// step first needs them and then kept, asleep between steps, for the rest of
// the process (starting threads anew for every step costs more than many a
// step takes). A step wakes as many helpers as it can use, always the first
// ones, each on a condition of its own, so that the helpers it does not take
// sleep on; the calling thread works on the step too. The steps of one read
// follow each other closely, so a helper that has finished one, and the
// calling thread waiting for the helpers, watch for a while before they
// sleep: waking a sleeping thread takes longer than many a step. A helper
// that is watching joins a step without taking the pool's lock, so that
// the helpers do not queue for it at every step.
#include "model/parallel.h"

#include "model/messages.h"
#include "model/platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

MoxTunables moxTunables;

namespace {

struct Helper {
    std::condition_variable wake;
    std::thread thread;
};

struct Pool {
    std::mutex lock;                   // guards helpers; held to sleep and to wake sleepers
    std::condition_variable finished;  // the calling thread sleeps here for the helpers
    std::vector<std::unique_ptr<Helper>> helpers;
    // A step is handed out by setting work and taking, then step; a helper
    // that sees the step joins it without the lock.
    std::atomic<uint64_t> step{0};     // numbers the steps handed out
    std::atomic<const std::function<void()>*> work{nullptr};  // the latest step's work
    std::atomic<size_t> taking{0};     // helpers 0 .. taking - 1 join it; 0 once its tasks are taken
    std::atomic<size_t> busy{0};       // helpers in a step's work, or about to see whether they may be
};

// Watches, without the lock, until done() holds or about two milliseconds
// have passed: spinning for the first tenth of a millisecond, then letting
// any other thread that wants this processor have it between looks, so
// that a busy machine loses little to the watching.
template <class Done>
void watch_for(const Done& done)
{
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 1; !done(); ++i) {
        if (i % 64 != 0) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            continue;
        }
        const auto watched = std::chrono::steady_clock::now() - start;
        if (watched > std::chrono::milliseconds(2))
            return;
        if (watched > std::chrono::microseconds(100))
            std::this_thread::yield();
    }
}

// A child made by fork has none of the helpers: it does every step alone.
std::atomic<bool> forked{false};

// Never destroyed: the helpers sleep on it until the process ends.
Pool& pool()
{
    static Pool* p = [] {
        mox_on_fork_child([] { forked = true; });
        return new Pool;
    }();
    return *p;
}

// One step at a time; a step asked for while one runs, or from inside a
// task, runs in the thread that asks.
std::mutex step_lock;
thread_local bool in_task = false;

void helper_loop(Pool* p, Helper* self, size_t index)
{
    in_task = true;
    uint64_t seen = 0;
    for (;;) {
        watch_for([&] { return p->step.load() != seen; });
        if (p->step.load() == seen) {
            std::unique_lock<std::mutex> hold(p->lock);
            self->wake.wait(hold, [&] { return p->step.load() != seen; });
        }
        seen = p->step.load();
        if (index >= p->taking.load())
            continue;
        // Counted busy first, then looked again: either the calling thread,
        // once the step's tasks are all taken, sees this helper busy and
        // waits for it, or this helper sees the step over and stays out.
        ++p->busy;
        if (index < p->taking.load() && p->step.load() == seen)
            (*p->work.load())();
        if (--p->busy == 0) {
            std::lock_guard<std::mutex> hold(p->lock);
            p->finished.notify_all();
        }
    }
}

// Starts helpers until there are n; fewer when the system has no more to give.
void start_helpers(Pool* p, size_t n)
{
    while (p->helpers.size() < n) {
        auto helper = std::make_unique<Helper>();
        try {
            helper->thread = std::thread(helper_loop, p, helper.get(), p->helpers.size());
        } catch (const std::system_error&) {
            return;
        }
        p->helpers.push_back(std::move(helper));
    }
}

// Runs work on the calling thread and up to `helpers` helpers of the pool.
void run_with_helpers(size_t helpers, const std::function<void()>& work)
{
    Pool* p = &pool();
    size_t taking;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        start_helpers(p, helpers);
        taking = std::min(helpers, p->helpers.size());
        p->work = &work;
        p->taking = taking;
        ++p->step;
    }
    for (size_t i = 0; i < taking; ++i)
        p->helpers[i]->wake.notify_one();
    in_task = true;
    work();
    in_task = false;
    p->taking = 0;  // the tasks are all taken: helpers that come late stay out
    watch_for([&] { return p->busy.load() == 0; });
    if (p->busy.load() != 0) {
        std::unique_lock<std::mutex> hold(p->lock);
        p->finished.wait(hold, [&] { return p->busy.load() == 0; });
    }
}

}  // namespace

unsigned moxThreadCount()
{
    if (mox_address_space_limited())
        return 1;
    unsigned n = moxTunables.threads;
    if (n == 0)
        n = mox_processors_allowed();
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, mox_max_threads);
}

void mox_parallel_for(size_t count, const std::function<void(size_t)>& task)
{
    if (count == 0)
        return;
    if (count == 1) {
        task(0);
        return;
    }
    // Tasks are taken in order; once one has thrown, those after it are
    // not started, as a single thread would not have reached them.
    std::vector<MoxMessageQueue> queues(count);
    std::atomic<size_t> next{0};
    std::atomic<size_t> first_failed{count};
    std::mutex failure_lock;
    std::exception_ptr failure;
    const std::function<void()> work = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            if (i > first_failed.load(std::memory_order_relaxed))
                break;
            MoxMessageQueue* before = mox_queue_messages(&queues[i]);
            try {
                task(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failure_lock);
                if (i < first_failed.load(std::memory_order_relaxed)) {
                    first_failed.store(i, std::memory_order_relaxed);
                    failure = std::current_exception();
                }
            }
            mox_queue_messages(before);
        }
    };
    const size_t helpers = std::min<size_t>(moxThreadCount(), count) - 1;
    std::unique_lock<std::mutex> one_step(step_lock, std::defer_lock);
    if (helpers == 0 || in_task || forked || !one_step.try_lock())
        work();
    else
        run_with_helpers(helpers, work);
    const size_t printed = std::min(count, first_failed.load() + 1);
    for (size_t i = 0; i < printed; ++i)
        mox_print_messages(&queues[i]);
    if (failure)
        std::rethrow_exception(failure);
}

void mox_wait_until(const std::atomic<size_t>& value, size_t at_least)
{
    auto there = [&] { return value.load(std::memory_order_acquire) >= at_least; };
    while (!there())
        watch_for(there);
}

size_t mox_range_count(size_t count)
{
    // Up to four ranges per thread, taken as threads come free, so that a
    // core busy with other work holds up only its share.
    const size_t threads = moxThreadCount();
    if (threads == 1)
        return 1;
    size_t ranges = count / std::max<size_t>(moxTunables.range_elements, 1);
    return std::clamp<size_t>(ranges, 1, 4 * threads);
}

size_t mox_parallel_ranges(size_t count, const std::function<void(size_t, size_t, size_t)>& task)
{
    const size_t ranges = mox_range_count(count);
    mox_parallel_for(ranges, [&](size_t r) {
        task(r, mox_range_begin(count, ranges, r), mox_range_begin(count, ranges, r + 1));
    });
    return ranges;
}
