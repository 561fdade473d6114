// make-models OUTDIR: writes the seven sample models and their material
// libraries into OUTDIR, creating it if need be. The output is the same
// bytes on every run.
#include "tools/make_models/sample_models.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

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
        int triangles = 0;
        size_t groups = 0;
        if (!write_sample_model(s, argv[1], &triangles, &groups))
            return 1;
        std::printf("%s.obj: %d triangles, %zu groups\n", s.base, triangles, groups);
    }
    return 0;
}
