// orbilux_readtime [--threads N] RUNS FILE...: for each file, the median
// milliseconds of moxReadOBJ alone and of moxReadOBJ + fit + facet + vertex
// normals, RUNS runs each after one warm-up, the two taking turns. Prints
// one line per file: "read_ms prepare_ms path". Uses only the library's
// public functions, so it builds against the library of an earlier revision
// too (orbilux_readtime_base), to time both side by side; --threads needs a
// library with threads and is ignored otherwise.
#include "bench/timing.h"
#include "model/mox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef ORBILUX_READTIME_THREADS
#include "model/parallel.h"
#endif

namespace {

double time_one(const char* path, bool prepare)
{
    const double start = now_ms();
    std::unique_ptr<MoxModel> model = moxReadOBJ(path);
    if (prepare) {
        moxFitUnitCube(model.get());
        moxFaceNormals(model.get());
        moxVertexNormals(model.get(), 90.0f);
    }
    return now_ms() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
#ifdef ORBILUX_READTIME_THREADS
        moxThreads = static_cast<unsigned>(std::atoi(argv[2]));
#endif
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
        std::printf("%.4f %.4f %s\n", median(read), median(prepared), argv[f]);
    }
    return 0;
}
