// orbilux_peak READER FILE: reads (and for "mox", prepares) one model in a
// fresh process and prints "baseline_kb peak_kb array_bytes triangles":
// VmHWM before and after, and the bytes of the model's own arrays. Run once
// per measurement so nothing allocated earlier hides the peak.
//
// orbilux_peak digest FILE: reads and prepares the model and prints one hash
// of every field, array, group and material, to show that a change for speed
// leaves the prepared model bit for bit the same.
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

struct Digest {
    uint64_t hash = 14695981039346656037ull;
    void add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const std::vector<T>& array)
    {
        size_t n = array.size();
        add(&n, sizeof n);
        add(array.data(), n * sizeof(T));
    }
    void add(const std::string& text) { add(text.c_str(), text.size() + 1); }
    void add(uint32_t value) { add(&value, sizeof value); }
};

uint64_t digest_of(const MoxModel& model)
{
    Digest d;
    d.add(model.path);
    d.add(model.material_library);
    d.add(model.vertex_count);
    d.add(model.vertices);
    d.add(model.normal_count);
    d.add(model.normals);
    d.add(model.texcoord_count);
    d.add(model.texcoords);
    d.add(model.facet_normal_count);
    d.add(model.facet_normals);
    d.add(model.triangle_count);
    d.add(model.triangles);
    d.add(model.material_count);
    for (const MoxMaterial& m : model.materials) {
        d.add(m.name);
        d.add(m.diffuse, sizeof m.diffuse);
        d.add(m.ambient, sizeof m.ambient);
        d.add(m.specular, sizeof m.specular);
        d.add(&m.shininess, sizeof m.shininess);
    }
    d.add(model.group_count);
    for (const MoxGroup* group = model.groups.get(); group; group = group->next.get()) {
        d.add(group->name);
        d.add(group->triangle_count);
        d.add(group->triangle_list);
        d.add(group->material_index);
    }
    return d.hash;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orbilux_peak mox|mox-read|tinyobj|assimp|fast_obj|rapidobj|"
                             "rapidobj-triangulate|digest FILE\n");
        return 2;
    }
    if (std::strcmp(argv[1], "digest") == 0) {
        try {
            std::unique_ptr<MoxModel> model = moxReadOBJ(argv[2]);
            moxFitUnitCube(model.get());
            moxFaceNormals(model.get());
            moxVertexNormals(model.get(), 90.0f);
            std::printf("%016llx %s\n", static_cast<unsigned long long>(digest_of(*model)), argv[2]);
            return 0;
        } catch (const MoxFailure& failure) {
            return failure.status;
        }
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
    } else if (std::strcmp(argv[1], "fast_obj") == 0) {
        triangles = fast_obj_read_count(argv[2]);
    } else if (std::strcmp(argv[1], "rapidobj") == 0) {
        triangles = rapidobj_read(argv[2], false);
    } else if (std::strcmp(argv[1], "rapidobj-triangulate") == 0) {
        triangles = rapidobj_read(argv[2], true);
    } else {
        return 2;
    }
    std::printf("%ld %ld %zu %ld\n", baseline, high_water_kb(), bytes, triangles);
    return triangles < 0 ? 1 : 0;
}
