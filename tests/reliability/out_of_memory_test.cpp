// Exhausted memory while a model is read and prepared: whichever allocation
// fails, prepare_model ends the process with one line on standard error and
// status 1, never an uncaught exception; moxinfo does the same under an
// address-space limit.
//
// This binary replaces operator new with one that can be told to fail its
// Nth allocation; every other allocation goes to malloc.
#include "scene/scene.h"
#include "tests/reliability/diagnostics.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool counting = false;
unsigned long allocations = 0;
unsigned long fail_at = 0;  // 0: never

void* allocate(std::size_t size)
{
    if (counting && ++allocations == fail_at)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms too, so that everything these deletes free came from
// malloc (GoogleTest 1.16 allocates with new (std::nothrow)).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string car = std::string(ORBILUX_FIXTURES) + "/read/car.obj";

struct ChildRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// Calls body as GLUT calls a callback: an exception escaping it terminates
// the process, as it would through GLUT's C code.
template <class Body>
void as_callback(Body& body) noexcept
{
    body();
}

// Runs body in a child process with its standard output and error in files.
template <class Body>
ChildRun in_child(Body body)
{
    const support::TempDir dir{"orbilux-oom"};
    const std::string out_path = dir.str() + "/out", err_path = dir.str() + "/err";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        as_callback(body);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = support::read_file(out_path);
    run.err = support::read_file(err_path);
    return run;
}

}  // namespace

TEST(OutOfMemory, EveryFailedAllocationInPrepareModelIsOneLineAndStatusOne)
{
    // How many allocations a whole preparation makes.
    allocations = 0;
    fail_at = 0;
    counting = true;
    prepare_model(car.c_str());
    counting = false;
    const unsigned long total = allocations;
    ASSERT_GT(total, 10u);
    ASSERT_TRUE(current_model);

    const std::set<std::string> allowed = {
        "moxReadOBJ() failed: out of memory reading \"" + car + "\".\n",
        "prepare_model(): out of memory reading \"" + car + "\".\n",
        "prepare_model(): out of memory preparing \"" + car + "\".\n",
    };
    std::set<std::string> seen;
    for (unsigned long n = 1; n <= total; ++n) {
        const ChildRun run = in_child([n] {
            allocations = 0;
            fail_at = n;
            counting = true;
            prepare_model(car.c_str());
        });
        EXPECT_EQ(run.status, 1) << "allocation " << n << " of " << total << ": " << run.err;
        EXPECT_EQ(allowed.count(run.err), 1u) << "allocation " << n << ": " << run.err;
        EXPECT_EQ(run.out, "") << "allocation " << n;
        seen.insert(run.err);
    }
    // Both stages were reached: the reader and the normals after it.
    EXPECT_EQ(seen.count(*allowed.begin()), 1u);
    EXPECT_EQ(seen.count("prepare_model(): out of memory preparing \"" + car + "\".\n"), 1u);
}

// A model of many triangles on three vertices, written once per run.
const std::string& large_model()
{
    static const support::TempDir dir{"orbilux-oom-model"};
    static std::string path;
    if (path.empty()) {
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        for (int i = 0; i < 1000000; ++i)
            text += "f 1 2 3\n";
        path = dir.write("many.obj", text);
    }
    return path;
}

TEST(OutOfMemory, MoxinfoUnderAnAddressSpaceLimitPrintsOneLineOrTheModel)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#endif
    const std::string& path = large_model();
    std::set<std::string> seen;
    // From too little to start up at all to enough for everything, in steps
    // that land in each allocation of the read and of the preparation.
    for (long limit_mb = 8; limit_mb <= 120; limit_mb += 4) {
        const ChildRun run = in_child([&] {
            const rlim_t bytes = static_cast<rlim_t>(limit_mb) << 20;
            const struct rlimit limit = {bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
            execl(MOXINFO_PROGRAM, MOXINFO_PROGRAM, path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        });
        // Too little to load the program and its libraries: the loader's
        // failure, not ours (no output of moxinfo at all).
        if (run.status == 127 && run.out.empty())
            continue;
        if (run.status == 0) {
            EXPECT_NE(run.out.find("triangles: 1000000\n"), std::string::npos) << limit_mb << " MB";
            EXPECT_EQ(run.err, "") << limit_mb << " MB";
            seen.insert("model");
            continue;
        }
        EXPECT_EQ(run.status, 1) << limit_mb << " MB: " << run.err;
        EXPECT_EQ(run.out, "") << limit_mb << " MB";
        EXPECT_TRUE(run.err == "moxReadOBJ() failed: out of memory reading \"" + path + "\".\n" ||
                    run.err == "moxinfo: out of memory reading \"" + path + "\".\n" ||
                    run.err == "moxinfo: out of memory preparing \"" + path + "\".\n")
            << limit_mb << " MB: " << run.err;
        seen.insert(run.err.substr(0, run.err.find(" \"")));
    }
    EXPECT_EQ(seen.count("model"), 1u) << "the largest limit is enough for the model";
    EXPECT_EQ(seen.count("moxinfo: out of memory preparing"), 1u) << "some limit ends in the preparation";
}
