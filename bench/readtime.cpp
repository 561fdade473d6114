// orbilux_readtime [--threads N] RUNS FILE...: for each file, the median
// milliseconds of moxReadOBJ alone and of moxReadOBJ + fit + facet + vertex
// normals, RUNS runs each after one warm-up, the two taking turns. Prints
// one line per file: "read_ms prepare_ms threads path", threads being those
// the process had after the file's runs. Uses only the library's public
// functions, so it builds against the library of an earlier revision too
// (orbilux_readtime_base), to time both side by side.
//
// --threads N confines the process to N of the processors it may run on
// before the library first counts them: the library takes one thread per
// such processor, whatever its own setting is called in this revision or
// that one, and a library without threads is unaffected.
#include "bench/timing.h"
#include "bench/prepare.h"
#include "bench/processors.h"
#include "model/mox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double time_one(const char* path, bool prepare)
{
    const double start = now_ms();
    std::unique_ptr<MoxModel> model = moxReadOBJ(path);
    if (prepare) {
        bench_prepare(model.get());
    }
    return now_ms() - start;
}

// The threads the process has now (the library's helpers sleep between calls).
long thread_count()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long threads = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Threads: %ld", &threads) == 1)
            break;
    std::fclose(status);
    return threads;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
        if (!limit_processors(static_cast<unsigned>(std::atoi(argv[2])))) {
            std::fprintf(stderr, "orbilux_readtime: cannot confine the process to %s processors\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: orbilux_readtime [--threads N] RUNS FILE...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[first]));
    for (int f = first + 1; f < argc; ++f) {
        std::vector<double> read, prepared;
        try {
            for (int round = -1; round < runs; ++round) {
                const double r = time_one(argv[f], false);
                const double p = time_one(argv[f], true);
                if (round >= 0) {
                    read.push_back(r);
                    prepared.push_back(p);
                }
            }
        } catch (const MoxFailure& failure) {
            return failure.status;
        }
        std::printf("%.4f %.4f %ld %s\n", median(read), median(prepared), thread_count(), argv[f]);
    }
    return 0;
}
