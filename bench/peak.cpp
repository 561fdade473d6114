// orbilux_peak READER FILE: reads (and for "mox", prepares) one model in a
// fresh process and prints "baseline_kb peak_kb array_bytes triangles": the
// resident memory not backed by files before, and the most of it while the
// reader ran, and the bytes of the model's own arrays. Pages of a file the
// reader maps are the page cache's, not the reader's, so they are not
// counted; a copy of the file in memory is. Run once per measurement so
// nothing allocated earlier hides the peak.
#include "bench/others.h"
#include "model/mox.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

// Resident memory not backed by files: resident less shared pages (those of
// mapped files), in kB.
long anonymous_kb()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    long size = 0, resident = 0, shared = 0;
    const bool read = std::fscanf(statm, "%ld %ld %ld", &size, &resident, &shared) == 3;
    std::fclose(statm);
    return read ? (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The most anonymous_kb gave while it ran, sampled every tenth of a millisecond.
struct Sampler {
    std::atomic<bool> stop{false};
    std::atomic<long> peak{0};
    std::thread thread;
    void start()
    {
        peak = anonymous_kb();
        thread = std::thread([this] {
            while (!stop) {
                const long kb = anonymous_kb();
                if (kb > peak)
                    peak = kb;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    long finish()
    {
        const long kb = anonymous_kb();
        if (kb > peak)
            peak = kb;
        stop = true;
        thread.join();
        return peak;
    }
};

template <class Array>
size_t bytes_of(const Array& array)
{
    return array.size() * sizeof(array[0]);
}

size_t model_bytes(const MoxModel& model)
{
    size_t total = bytes_of(model.vertices) + bytes_of(model.normals) + bytes_of(model.texcoords) +
                   bytes_of(model.facet_normals) + bytes_of(model.triangles) + bytes_of(model.materials);
    for (const MoxGroup* group = model.groups.get(); group; group = group->next.get())
        total += bytes_of(group->triangle_list) + sizeof(MoxGroup);
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orbilux_peak mox|mox-read|tinyobj|assimp|fast_obj|rapidobj|"
                             "rapidobj-triangulate FILE\n");
        return 2;
    }
    // The sampler's thread is started first, so its stack is in the baseline.
    Sampler sampler;
    sampler.start();
    const long baseline = sampler.peak;
    size_t bytes = 0;
    long triangles = -1;
    if (std::strcmp(argv[1], "mox") == 0 || std::strcmp(argv[1], "mox-read") == 0) {
        try {
            std::unique_ptr<MoxModel> model = moxReadOBJ(argv[2]);
            if (std::strcmp(argv[1], "mox") == 0)
                moxPrepareModel(model.get());
            bytes = model_bytes(*model);
            triangles = model->triangle_count;
        } catch (const MoxFailure& failure) {
            sampler.finish();
            return failure.status;
        }
    } else if (std::strcmp(argv[1], "tinyobj") == 0) {
        triangles = tinyobj_read(argv[2]);
    } else if (std::strcmp(argv[1], "assimp") == 0) {
        triangles = assimp_read(argv[2]);
    } else if (std::strcmp(argv[1], "fast_obj") == 0) {
        triangles = fast_obj_read_count(argv[2]);
    } else if (std::strcmp(argv[1], "rapidobj") == 0) {
        triangles = rapidobj_read(argv[2], false);
    } else if (std::strcmp(argv[1], "rapidobj-triangulate") == 0) {
        triangles = rapidobj_read(argv[2], true);
    } else {
        return 2;
    }
    std::printf("%ld %ld %zu %ld\n", baseline, sampler.finish(), bytes, triangles);
    return triangles < 0 ? 1 : 0;
}
