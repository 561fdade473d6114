// Threads for the model library: a pool of helper threads, started when a
// step first needs them and then kept for the rest of the process (starting
// threads anew for every step costs more than many a step takes).
//
// Everything the pool shares is guarded by its one lock. Between steps the
// helpers sleep on `wake`. A step is published under the lock: its work,
// how many helpers it takes (always the first ones), and a new generation
// number; a helper that wakes to a generation it has not seen joins it if
// it is one of those and the step is still open. When
// the calling thread has run out of tasks it closes the step (no helper
// joins after that) and sleeps on `finished` until the helpers inside the
// step have left it: after that no helper touches the step's work, which
// lives on the caller's stack.
#include "model/parallel.h"

#include "model/messages.h"
#include "model/system.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

MoxTunables moxTunables;

namespace {

// More threads than this give a step nothing more: the steps' ranges and
// chunks are too few to keep them busy.
constexpr unsigned most_threads = 32;

struct Pool {
    std::mutex lock;
    std::condition_variable wake;      // helpers sleep here between steps
    std::condition_variable finished;  // the calling thread sleeps here for the helpers
    std::vector<std::thread> helpers;
    uint64_t generation = 0;           // numbers the steps published
    const std::function<void()>* work = nullptr;  // the current step's work
    size_t places = 0;                 // helpers 0 .. places - 1 join it; 0 once it is closed
    size_t inside = 0;                 // helpers running its work
};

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

// Helper `index` joins the steps that want it: those published after
// generation `seen`, while their places are open.
void helper_loop(Pool* p, size_t index, uint64_t seen)
{
    in_task = true;
    std::unique_lock<std::mutex> hold(p->lock);
    for (;;) {
        p->wake.wait(hold, [&] { return p->generation != seen; });
        seen = p->generation;
        if (index >= p->places)
            continue;
        ++p->inside;
        const std::function<void()>* work = p->work;
        hold.unlock();
        (*work)();
        hold.lock();
        if (--p->inside == 0)
            p->finished.notify_one();
    }
}

// Starts helpers until there are n; fewer when the system has no more to
// give. Called with the pool's lock held, before the step they are started
// for is published.
void start_helpers(Pool* p, size_t n)
{
    while (p->helpers.size() < n) {
        try {
            p->helpers.emplace_back(helper_loop, p, p->helpers.size(), p->generation);
        } catch (const std::system_error&) {
            return;
        }
    }
}

// Runs work on the calling thread and up to `helpers` helpers of the pool.
void run_with_helpers(size_t helpers, const std::function<void()>& work)
{
    Pool* p = &pool();
    {
        std::lock_guard<std::mutex> hold(p->lock);
        start_helpers(p, helpers);
        p->work = &work;
        p->places = std::min(helpers, p->helpers.size());
        ++p->generation;
    }
    p->wake.notify_all();
    in_task = true;
    work();
    in_task = false;
    std::unique_lock<std::mutex> hold(p->lock);
    p->places = 0;  // the tasks are all taken: helpers that come late stay out
    p->finished.wait(hold, [&] { return p->inside == 0; });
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
    return std::clamp(n, 1u, most_threads);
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

size_t mox_range_count(size_t count)
{
    // Ranges are taken as threads come free, so that a core busy with other
    // work holds up only its share: a quarter of a thread's.
    constexpr size_t ranges_per_thread = 4;
    const size_t threads = moxThreadCount();
    if (threads == 1)
        return 1;
    size_t ranges = count / std::max<size_t>(moxTunables.range_elements, 1);
    return std::clamp<size_t>(ranges, 1, ranges_per_thread * threads);
}

size_t mox_parallel_ranges(size_t count, const std::function<void(size_t, size_t, size_t)>& task)
{
    const size_t ranges = mox_range_count(count);
    mox_parallel_for(ranges, [&](size_t r) {
        task(r, mox_range_begin(count, ranges, r), mox_range_begin(count, ranges, r + 1));
    });
    return ranges;
}
