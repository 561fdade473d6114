// Fuzz target: the input is the material library "lib.mtl" of a small fixed
// OBJ file whose groups use materials by name; the model is read, prepared
// and drawn as the program does. MoxFailure (status 1) is an outcome, not a
// finding.
#include "fuzz/fixed_files.h"
#include "fuzz/read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::check_read("fuzz_mtl", fuzz::fixed_model, std::string(reinterpret_cast<const char*>(data), size), size);
    return 0;
}
