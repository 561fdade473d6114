// Fuzz target: the input is an OBJ file, read, prepared and drawn as the
// program does. A material library "lib.mtl" lies beside it, so inputs with
// "mtllib lib.mtl" reach materials too. The library's own fatal conditions
// (MoxFailure, status 1) are outcomes, not findings.
#include "fuzz/read_check.h"

static std::string obj_path;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_directory();
    fuzz::write_file("lib.mtl",
                     "newmtl red\nKd 1 0 0\nKa 0.1 0 0\nNs 100\n"
                     "newmtl green\nKd 0 1 0\nKs 0.5 0.5 0.5\n"
                     "newmtl blue\nKd 0 0 1\nd 0.5\nillum 2\n");
    obj_path = std::string(fuzz::state.directory) + "/model.obj";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::write_file("model.obj", data, size);
    fuzz::check_read("fuzz_obj", obj_path.c_str(), size);
    return 0;
}
