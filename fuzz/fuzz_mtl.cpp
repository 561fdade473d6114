// Fuzz target: the input is the material library "lib.mtl" of a small fixed
// OBJ file whose groups use materials by name; the model is read, prepared
// and drawn as the program does. MoxFailure (status 1) is an outcome, not a
// finding.
#include "fuzz/read_check.h"

static std::string obj_path;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_directory();
    obj_path = fuzz::write_file("model.obj",
                                "usemtl red\n"
                                "mtllib lib.mtl\n"
                                "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                "g a\nf 1 2 3\n"
                                "usemtl default\ng b\nf 1 3 4\n"
                                "usemtl blue\nf 1 2 4\n"
                                "g a\nusemtl green\nf 2 3 4\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::write_file("lib.mtl", data, size);
    fuzz::check_read("fuzz_mtl", obj_path.c_str(), size);
    return 0;
}
