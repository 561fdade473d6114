// make-models OUTDIR: writes the seven sample models and their material
// libraries into OUTDIR, creating it if need be. The output is the same
// bytes on every run.
#include "tools/make_models/models.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

struct SampleModel {
    const char* base;      // OBJ file name without ".obj"
    const char* mtl_name;  // its material library, beside it
    Mesh (*make)();
};

static const SampleModel sample_models[] = {
    {"soccerball", "soccerball.mtl", make_soccerball},
    {"figure", "figure.mtl", make_figure},
    {"f-16", "f-16.mtl", make_jet},
    {"dolphins", "dolphins.mtl", make_dolphins},
    {"flowers", "flowers.mtl", make_flowers},
    {"porsche", "porsche.mtl", make_porsche},
    {"rose+vase", "rose+vase.mtl", make_rose},
};

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-models OUTDIR\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (error) {
        std::fprintf(stderr, "make-models: can't create %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    for (const SampleModel& s : sample_models) {
        Mesh mesh = s.make();
        centre_mesh(mesh);
        if (!write_mesh(mesh, argv[1], s.base, s.mtl_name))
            return 1;
        std::printf("%s.obj: %d triangles, %zu groups\n", s.base, triangle_count(mesh), mesh.groups.size());
    }
    return 0;
}
