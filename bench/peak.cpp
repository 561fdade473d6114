// orbilux_peak READER FILE: reads (and for "mox", prepares) one model in a
// fresh process and prints "baseline_kb peak_kb array_bytes triangles":
// VmHWM before and after, and the bytes of the model's own arrays. Run once
// per measurement so nothing allocated earlier hides the peak.
#include "bench/others.h"
#include "model/mox.h"

#include <cstdio>
#include <cstring>

namespace {

long high_water_kb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

template <class T>
size_t bytes_of(const std::vector<T>& array)
{
    return array.size() * sizeof(T);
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
        std::fprintf(stderr, "usage: orbilux_peak mox|mox-read|tinyobj|assimp FILE\n");
        return 2;
    }
    long baseline = high_water_kb();
    size_t bytes = 0;
    long triangles = -1;
    if (std::strcmp(argv[1], "mox") == 0 || std::strcmp(argv[1], "mox-read") == 0) {
        try {
            std::unique_ptr<MoxModel> model = moxReadOBJ(argv[2]);
            if (std::strcmp(argv[1], "mox") == 0) {
                moxFitUnitCube(model.get());
                moxFaceNormals(model.get());
                moxVertexNormals(model.get(), 90.0f);
            }
            bytes = model_bytes(*model);
            triangles = model->triangle_count;
        } catch (const MoxFailure& failure) {
            return failure.status;
        }
    } else if (std::strcmp(argv[1], "tinyobj") == 0) {
        triangles = tinyobj_read(argv[2]);
    } else if (std::strcmp(argv[1], "assimp") == 0) {
        triangles = assimp_read(argv[2]);
    } else {
        return 2;
    }
    std::printf("%ld %ld %zu %ld\n", baseline, high_water_kb(), bytes, triangles);
    return triangles < 0 ? 1 : 0;
}
