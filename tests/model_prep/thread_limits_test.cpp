// How many threads the library takes where the process is limited: by an
// address-space limit, or by the processors it may run on. Each case runs
// in a child process (fork), whose limits are its own.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/mox.h"
#include "model/parallel.h"

// Every thread takes address space of its own, so under an address-space
// limit the library works on the calling thread alone.
TEST(ParallelPrepare, AnAddressSpaceLimitLeavesOneThread)
{
    MoxTunablesGuard guard;
    moxTunables.threads = 4;
    moxTunables.range_elements = 1;
    ASSERT_EQ(moxThreadCount(), 4u);
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit limit = {rlim_t{64} << 30, rlim_t{64} << 30};
        setrlimit(RLIMIT_AS, &limit);
        _exit(moxThreadCount() == 1 && mox_range_count(size_t{1} << 24) == 1 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Left to choose, the library takes as many threads as the process has
// processors to run on, not as many as the machine has.
TEST(ParallelPrepare, ThreadsFollowTheProcessorsAllowed)
{
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            _exit(2);
        int first = 0;
        while (!CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            _exit(2);
        moxTunables.threads = 0;
        _exit(moxThreadCount() == 1 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
