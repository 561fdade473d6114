// Threads for the model library: a pool of helper threads, started when a
// step first needs them and then kept, asleep between steps, for the rest of
// the process. A step is handed to as many of them as it wants, the calling
// thread works on it too, and the call returns once every task is done.
#include "model/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

unsigned moxThreads = 0;
size_t moxRangeMinElements = 32768;

namespace {

// A helper sleeps on a condition of its own, so that a step wakes just the
// helpers it takes, and always the first ones: with fewer threads than
// helpers the same few do the work, rather than every helper waking for
// each step to contend for the lock.
struct Helper {
    std::condition_variable wake;
    std::thread thread;
};

struct Pool {
    std::mutex lock;                      // guards everything below
    std::condition_variable finished;     // the calling thread waits here for the helpers
    std::vector<std::unique_ptr<Helper>> helpers;
    uint64_t step = 0;                    // numbers the steps handed out
    const std::function<void()>* work = nullptr;  // the current step's work
    size_t taking = 0;                    // helpers 0 .. taking - 1 may join it; 0 once its tasks are taken
    size_t busy = 0;                      // helpers working on it
};

// A child made by fork has none of the helpers: it does every step alone.
std::atomic<bool> forked{false};

// Never destroyed: the helpers sleep on it until the process ends.
Pool& pool()
{
    static Pool* p = [] {
        pthread_atfork(nullptr, nullptr, [] { forked = true; });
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
    std::unique_lock<std::mutex> hold(p->lock);
    for (;;) {
        self->wake.wait(hold, [&] { return p->step != seen; });
        seen = p->step;
        if (index >= p->taking)
            continue;
        ++p->busy;
        const std::function<void()>* work = p->work;
        hold.unlock();
        (*work)();
        hold.lock();
        if (--p->busy == 0)
            p->finished.notify_all();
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

}  // namespace

unsigned moxThreadCount()
{
    // Each thread takes address space of its own (its stack, and a malloc
    // arena that reserves 64 MB), so a process whose address space is
    // limited is worked on by the calling thread alone, as it always was.
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return 1;
    unsigned n = moxThreads;
    // The processors this process may run on: a container or taskset may
    // allow fewer than the machine has.
    cpu_set_t allowed;
    if (n == 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        n = static_cast<unsigned>(CPU_COUNT(&allowed));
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
    std::vector<std::exception_ptr> failures(count);
    std::atomic<size_t> next{0};
    const std::function<void()> work = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                task(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    size_t helpers = std::min<size_t>(moxThreadCount(), count) - 1;
    std::unique_lock<std::mutex> one_step(step_lock, std::defer_lock);
    if (helpers == 0 || in_task || forked || !one_step.try_lock()) {
        work();
    } else {
        Pool* p = &pool();
        size_t taking;
        {
            std::lock_guard<std::mutex> hold(p->lock);
            start_helpers(p, helpers);
            p->work = &work;
            p->taking = taking = std::min(helpers, p->helpers.size());
            ++p->step;
        }
        for (size_t i = 0; i < taking; ++i)
            p->helpers[i]->wake.notify_one();
        in_task = true;
        work();
        in_task = false;
        std::unique_lock<std::mutex> hold(p->lock);
        p->taking = 0;  // the tasks are all taken: helpers that wake late stay out
        p->finished.wait(hold, [&] { return p->busy == 0; });
        p->work = nullptr;
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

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
